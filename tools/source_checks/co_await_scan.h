#pragma once
// Finds conditional operators in statements that suspend (co_await, co_yield).
// GCC 12 destroys the class-type temporary that such a conditional yields once more
// than it made it, so a value chosen by `?:` is computed into a named local before
// the statement that awaits. The scan reads C++ source as tokens: strings, raw
// strings, characters, comments and preprocessor lines are skipped; a statement is
// cut at `;` and at the braces of blocks, a lambda's body is a statement list of its
// own, and the header of an if, while, for or switch is a statement by itself.
//
// A statement may keep its conditional on purpose (the test of the compiler's fault)
// with a comment holding kAllowMarker on one of its lines or the line above it.

#include <string>
#include <string_view>
#include <vector>

namespace source_checks {

inline constexpr std::string_view kAllowMarker = "co_await conditional on purpose";

struct Finding {
  int line = 0;       // of the `?`, 1-based
  int awaitLine = 0;  // of the statement's first co_await or co_yield
};

std::vector<Finding> conditionalsInSuspendingStatements(std::string_view source);

// "path:line: ..." for each finding of one file.
std::string describe(const std::string& path, const Finding& finding);

}  // namespace source_checks
