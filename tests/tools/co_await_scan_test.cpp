// The scan for the temporaries that the compiler gets wrong in statements that
// suspend (conditional operators, lambdas with captures): the shapes are found at
// their line, whatever their layout, and a `?` or `[` that is no such temporary of
// such a statement is left alone.

#include "co_await_scan.h"

#include <gtest/gtest.h>

namespace {

using source_checks::temporariesInSuspendingStatements;

// Reduces a scan to its line numbers, one entry per finding in the order the scan gives them.
// Nothing is merged, so two findings on one line give that line twice, as the row expecting {1, 1}
// needs.
std::vector<int> lines(std::string_view source) {
  std::vector<int> out;
  for (const source_checks::Finding& f : temporariesInSuspendingStatements(source)) out.push_back(f.line);
  return out;
}

// One row of the table below: a snippet, and the lines on which the scan must report something.
struct Case {
  // Printed when the row fails; the sources themselves are not.
  const char* what;
  const char* source;
  std::vector<int> found;
};

// The rows with an empty list matter as much as the others: they hold the scan to leaving harmless
// code alone. The last row shows that a comment marking a statement as on purpose excuses that
// statement and not the next one.
TEST(CoAwaitScan, FindsConditionalsInStatementsThatSuspendAndNothingElse) {
  const Case cases[] = {
      {"an argument chosen by ?: over three lines",
       R"(QCoro::Task<> submit() {
  co_await controller_.login(sent.mode, sent.mobile,
                             sent.mode == 2 ? sent.nickname : QString(),
                             sent.pwd, QString());
})",
       {3}},
      {"co_return choosing between two awaits",
       R"(QCoro::Task<bool> f(bool c) {
  co_return c ? co_await shelf.cancelCollection(std::move(id))
              : co_await shelf.doCollection(std::move(id));
})",
       {2}},
      {"a local initialised by ?: between awaits", "auto r = c\n  ? co_await a()\n  : co_await b();", {2}},
      {"co_yield of a conditional", "co_yield ready ? first : Page();", {1}},
      {"a braced temporary inside the await", "co_await send(Request{c ? x : y});", {1}},
      {"after a lambda in the same call", "co_await run([] { return 1; }, c ? x : T());", {1}},
      {"a lambda with captures as an argument", "co_await run([table](Db& db) {\n  db.clear(table);\n});", {1}},
      {"an init-capture, and a lambda after the await",
       "x = f([&] { return 1; }, co_await g([y = std::move(z)] {}));",
       {1, 1}},
      {"a lambda without captures, subscripts and attributes",
       "co_await run([] { return 1; });\nco_await f(list[i], m[k][j]);\n[[maybe_unused]] int n = co_await g();",
       {}},
      {"a capturing lambda made before the await",
       "auto parse = [bytes] { return p(bytes); };\nco_await run(parse);",
       {}},
      {"each conditional of the statement", "co_await f(a ? 1 : 2,\n b ? 3 : 4);", {1, 2}},
      {"a named local before the await", "const QString n = c ? a : QString();\nco_await f(n);", {}},
      {"question marks that are text",
       R"__(co_await f(QStringLiteral("a ? b : c"), '?', u8"?", R"x(? ")? )x");  // why ? this
/* c ? a : b */ co_await g();)__",
       {}},
      {"a lambda's own statements", "co_await run([] { return c ? a : b; });", {}},
      {"the condition of an if is a statement of its own",
       "if (c ? a : b) co_await x;\nif (co_await ready()) y = c ? a : b;",
       {}},
      {"digit separators are no characters", "co_await sleep(1'000);\nint k = c ? 1'0 : 2;", {}},
      {"preprocessor lines", "#define AWAIT(c) co_await f(c ? 1 : 2)\nint k = c ? 1 : 2;", {}},
      {"bodies of types and functions end their statements",
       R"(struct S { QCoro::Task<> g() { co_await h(); } };
int k = c ? 1 : 2;
auto l = [&]() -> QCoro::Task<> { co_await h(); };
int m = c ? 1 : 2;)",
       {}},
      {"a statement kept on purpose",
       "// temporary in a co_await on purpose: the test of the compiler\nco_await f(c ? x : T());\n"
       "co_await f(c ? x : T());  // but not this one",
       {3}},
  };
  // EXPECT rather than ASSERT, so that one failing row does not hide the rows after it. The
  // vectors must agree in order and in length.
  for (const Case& c : cases) EXPECT_EQ(lines(c.source), c.found) << c.what;
}

// Checks the wording of a finding, where the suspending statement and the temporary are on
// different lines.
TEST(CoAwaitScan, AFindingNamesItsFileAndLine) {
  const std::vector<source_checks::Finding> found =
      temporariesInSuspendingStatements("void f();\nQCoro::Task<> g() {\n  co_await h(\n    c ? a : b);\n}\n");
  // Must stop the test on failure, since front() of an empty vector is undefined.
  ASSERT_EQ(found.size(), 1u);
  const std::string text = source_checks::describe("src/pages/g.cpp", found.front());
  // rfind from position 0 can match only at the very start, so a result of 0 means that the text
  // begins with this prefix. The 4 is the line of the `?`.
  EXPECT_EQ(text.rfind("src/pages/g.cpp:4: ", 0), 0u) << text;
  // The co_await itself is a line above the conditional, and the text has to name both.
  EXPECT_NE(text.find("line 3"), std::string::npos) << "where the statement suspends: " << text;
  EXPECT_NE(text.find("conditional"), std::string::npos) << text;
  // The same check for the other kind of temporary, which must be described by its own name.
  const std::vector<source_checks::Finding> lambda = temporariesInSuspendingStatements("co_await f([x] {});");
  ASSERT_EQ(lambda.size(), 1u);
  EXPECT_NE(source_checks::describe("a.cpp", lambda.front()).find("lambda with captures"), std::string::npos);
}

}  // namespace
