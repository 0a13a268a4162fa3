/*
 * Checks that an event bus delivers typed events after the step that fires them, not inside it.
 * The tests subscribe lambdas tied to a QObject context, fire events, and call runPendingSteps to
 * let the queued deliveries happen. The lambdas write to locals of the test, which are then
 * compared.
 */
#include "platform/event_bus.h"
#include "support/async.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <stdexcept>

namespace {

struct Ping {
  int n;
};
struct Pong {
  QString text;
};

using testing_support::runPendingSteps;

TEST(EventBus, DeliversAfterTheFiringStepInFiringOrderToEveryListenerOfTheType) {
  EventBus bus;
  QObject context;
  QStringList heard;
  bus.on<Ping>(&context, [&](const Ping& p) { heard << QStringLiteral("a%1").arg(p.n); });
  bus.on<Pong>(&context, [&](const Pong& p) { heard << QStringLiteral("pong:") + p.text; });
  bus.on<Ping>(&context, [&](const Ping& p) { heard << QStringLiteral("b%1").arg(p.n); });

  bus.fire(Ping{1});
  bus.fire(Pong{QStringLiteral("x")});
  bus.fire(Ping{2});
  EXPECT_TRUE(heard.isEmpty()) << "delivered inside the firing step";

  // Ping 1 reaches both of its listeners before the Pong goes out: events keep firing order, and
  // within one event the listeners keep subscription order.
  runPendingSteps();
  EXPECT_EQ(heard, (QStringList{"a1", "b1", "pong:x", "a2", "b2"}));
}

TEST(EventBus, ADestroyedContextIsNeverCalled) {
  EventBus bus;
  auto* gone = new QObject;
  QObject stays;
  int goneCalls = 0;
  int staysCalls = 0;
  bus.on<Ping>(gone, [&](const Ping&) { ++goneCalls; });
  bus.on<Ping>(&stays, [&](const Ping&) { ++staysCalls; });

  bus.fire(Ping{1});
  delete gone;  // after the event was fired, before it arrives
  runPendingSteps();
  bus.fire(Ping{2});
  runPendingSteps();

  // Deleting the context also drops the ping that was already queued for it, while the listener on
  // the other object hears both.
  EXPECT_EQ(goneCalls, 0);
  EXPECT_EQ(staysCalls, 2);
}

TEST(EventBus, ListenersHearOnlyWhatIsFiredWhileTheyAreSubscribed) {
  EventBus bus;
  QObject context;
  QList<int> early;
  QList<int> late;
  EventBus::Subscription first = bus.on<Ping>(&context, [&](const Ping& p) { early << p.n; });
  bus.fire(Ping{1});
  // Ping 1 is fired but not yet delivered here. Choosing listeners at delivery time would let this
  // one hear 1.
  bus.on<Ping>(&context, [&](const Ping& p) { late << p.n; });
  EXPECT_TRUE(first.active());
  first.cancel();
  EXPECT_FALSE(first.active());
  bus.fire(Ping{2});
  runPendingSteps();

  EXPECT_TRUE(early.isEmpty()) << "a cancelled subscription still heard its pending event";
  EXPECT_EQ(late, QList<int>{2});
}

TEST(EventBus, EventsFiredByAListenerComeAfterTheCurrentRound) {
  EventBus bus;
  QObject context;
  QList<int> heard;
  bus.on<Ping>(&context, [&](const Ping& p) {
    heard << p.n;
    // Ping 2 is already queued when this runs, so 3 lands behind it, and the same runPendingSteps
    // call still delivers it.
    if (p.n == 1) bus.fire(Ping{3});
  });
  bus.fire(Ping{1});
  bus.fire(Ping{2});
  runPendingSteps();
  EXPECT_EQ(heard, (QList<int>{1, 2, 3}));
}

TEST(EventBus, AFailingListenerDoesNotKeepTheEventFromTheOthers) {
  EventBus bus;
  QObject context;
  int calls = 0;
  // Subscribed first, so the exception comes before the counting listener has had its turn.
  bus.on<Ping>(&context, [](const Ping&) { throw std::runtime_error("broken listener"); });
  bus.on<Ping>(&context, [&](const Ping&) { ++calls; });
  bus.fire(Ping{1});
  runPendingSteps();
  EXPECT_EQ(calls, 1);
}

TEST(EventBus, TheGlobalBusIsOneInstance) {
  EXPECT_EQ(&BUS(), &BUS());
  QObject context;
  int calls = 0;
  // The bus outlives this test but the lambda refers to a local; the end of context is what
  // unsubscribes it.
  BUS().on<Pong>(&context, [&](const Pong&) { ++calls; });
  BUS().fire(Pong{});
  runPendingSteps();
  EXPECT_EQ(calls, 1);
}

}  // namespace
