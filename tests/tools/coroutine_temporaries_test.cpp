// What this compiler does with a temporary that a conditional operator yields, or a
// lambda with captures, inside an awaiting statement. GCC 12 destroys it once more
// than it made it (a string's shared text then loses a reference and is freed under
// its other holders), so the sources make such values into named locals first, and
// a scan of the sources (tools/source_checks) holds them to it. This test says whether the compiler at
// hand still has the fault, and holds the named-local forms to making and destroying
// alike.

#include "support/async.h"

#include <QCoreApplication>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <coroutine>
#include <cstdio>

namespace {

// Counts its constructions and destructions; owns nothing, so an extra destruction
// harms no memory.
struct Counted {
  static inline int made = 0;
  static inline int destroyed = 0;
  int value = 0;

  Counted() { ++made; }
  explicit Counted(int v) : value(v) { ++made; }
  Counted(const Counted& other) : value(other.value) { ++made; }
  Counted(Counted&& other) noexcept : value(other.value) { ++made; }
  Counted& operator=(const Counted&) = default;
  ~Counted() { ++destroyed; }
};

// Suspends until the event loop's next turn.
struct NextTurn {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const {
    QTimer::singleShot(0, qApp, [h] { h.resume(); });
  }
  void await_resume() const noexcept {}
};

QCoro::Task<int> take(Counted counted) {
  co_await NextTurn{};
  co_return counted.value;
}

QCoro::Task<Counted> give(int value) {
  co_await NextTurn{};
  co_return Counted(value);
}

// The shape of the first fault.
QCoro::Task<int> argumentChosenInTheAwait(bool c) {
  const Counted x(1);
  co_return co_await take(c ? x : Counted());  // temporary in a co_await on purpose
}

QCoro::Task<int> argumentChosenBefore(bool c) {
  const Counted x(1);
  const Counted chosen = c ? x : Counted();
  co_return co_await take(chosen);
}

QCoro::Task<int> resultChosenBetweenAwaits(bool c) {
  // temporary in a co_await on purpose: the shape of the second fault.
  const Counted r = c ? co_await give(1) : co_await give(2);
  co_return r.value;
}

QCoro::Task<int> resultAwaitedOnEachBranch(bool c) {
  if (c) {
    const Counted r = co_await give(1);
    co_return r.value;
  }
  const Counted r = co_await give(2);
  co_return r.value;
}

template <typename Work>
QCoro::Task<int> runLater(Work work) {
  co_await NextTurn{};
  co_return work();
}

// The shape of the third fault.
QCoro::Task<int> lambdaMadeInTheAwait() {
  const Counted x(1);
  co_return co_await runLater([x] { return x.value; });  // temporary in a co_await on purpose
}

QCoro::Task<int> lambdaMadeBefore() {
  const Counted x(1);
  auto work = [x] { return x.value; };
  co_return co_await runLater(std::move(work));
}

struct Count {
  int made;
  int destroyed;
  int value;
};

template <typename Run>
Count counting(Run run) {
  Counted::made = Counted::destroyed = 0;
  const int value = testing_support::await(run());
  return {Counted::made, Counted::destroyed, value};
}

// Prints plainly what the compiler did with a shape.
void report(const char* shape, const Count& n) {
  std::printf("[ compiler ] %s: %d made, %d destroyed: %s\n", shape, n.made, n.destroyed,
              n.made == n.destroyed ? "this compiler no longer has the fault"
                                    : "this compiler still destroys the temporary twice; "
                                      "keep it out of awaiting statements");
}

TEST(CoroutineTemporaries, SaysWhetherTheCompilerStillDestroysAConditionalsOrALambdasTemporaryTwice) {
  for (const bool c : {true, false}) {
    const Count inAwait = counting([c] { return argumentChosenInTheAwait(c); });
    EXPECT_EQ(inAwait.value, c ? 1 : 0);
    report(c ? "co_await f(c ? x : T()), c true" : "co_await f(c ? x : T()), c false", inAwait);
    const Count between = counting([c] { return resultChosenBetweenAwaits(c); });
    EXPECT_EQ(between.value, c ? 1 : 2);
    report(c ? "c ? co_await a : co_await b, c true" : "c ? co_await a : co_await b, c false", between);
  }
  const Count lambda = counting([] { return lambdaMadeInTheAwait(); });
  EXPECT_EQ(lambda.value, 1);
  report("co_await f([x] { ... })", lambda);
}

TEST(CoroutineTemporaries, ValuesComputedIntoNamedLocalsAreMadeAndDestroyedAlike) {
  for (const bool c : {true, false}) {
    SCOPED_TRACE(c ? "c true" : "c false");
    const Count before = counting([c] { return argumentChosenBefore(c); });
    EXPECT_EQ(before.made, before.destroyed);
    EXPECT_EQ(before.value, c ? 1 : 0);
    const Count branches = counting([c] { return resultAwaitedOnEachBranch(c); });
    EXPECT_EQ(branches.made, branches.destroyed);
    EXPECT_EQ(branches.value, c ? 1 : 2);
  }
  const Count lambda = counting([] { return lambdaMadeBefore(); });
  EXPECT_EQ(lambda.made, lambda.destroyed);
  EXPECT_EQ(lambda.value, 1);
}

}  // namespace
