#pragma once
// Finds the temporaries that the compiler of this platform gets wrong in statements
// that suspend (co_await, co_yield): GCC 12 destroys the class-type temporary that a
// conditional operator yields, and a lambda with captures made in the statement,
// once more than it made it. A value chosen by `?:`, and a lambda that holds
// anything, are made into named locals before the statement that awaits. The scan reads C++ source as tokens: strings,
// raw strings, characters, comments and preprocessor lines are skipped; a statement is cut at `;` and at the braces of
// blocks, a lambda's body is a statement list of its own, and the header of an if, while, for or switch is a statement
// by itself.
//
// A statement may keep such a temporary on purpose (the test of the compiler's fault)
// with a comment holding kAllowMarker on one of its lines or the line above it.

#include <string>
#include <string_view>
#include <vector>

namespace source_checks {

inline constexpr std::string_view kAllowMarker = "temporary in a co_await on purpose";

struct Finding {
  enum class Kind { conditional, capturingLambda };
  Kind kind = Kind::conditional;
  int line = 0;       // of the `?` or the lambda's `[`, 1-based
  int awaitLine = 0;  // of the statement's first co_await or co_yield
};

std::vector<Finding> temporariesInSuspendingStatements(std::string_view source);

// "path:line: ..." for each finding of one file.
std::string describe(const std::string& path, const Finding& finding);

}  // namespace source_checks
