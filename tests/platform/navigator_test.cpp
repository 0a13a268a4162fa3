/*
 * Drives the page stack through pushes, pops, replacements and removals, and checks what each does
 * to the routes, the observers, the waiting pushers and the controllers tied to a route. A push
 * hands back a result that is settled when its route closes, by whatever way. Closing takes a
 * route off the stack at once, while its page and the controllers bound to it go later, with the
 * deferred deletions. The tests therefore run the event loop by hand where they need that second
 * half. A journal shared by the fake page and controller records the order in which they are made
 * and destroyed.
 */
#include "platform/navigator.h"

#include <gtest/gtest.h>

#include "support/async.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

using platform::Navigator;
using platform::Route;
using platform::RoutePage;
using platform::RouteResult;
using platform::Services;

// A record carried by value in a route's arguments.
struct Card {
  QString id;
  int pages = 0;
};

// Observers get a null route when nothing lies beneath; it's written as "--" so the expected calls
// stay plain text.
QString nameOr(const Route* route) { return route ? route->name() : QStringLiteral("--"); }

// Writes down every call it hears.
struct RecordingObserver : platform::RouteObserver {
  void didPush(const Route& route, const Route* previous) override {
    calls << QStringLiteral("push %1 over %2").arg(route.name(), nameOr(previous));
  }
  void didPop(const Route& route, const Route* previous) override {
    calls << QStringLiteral("pop %1 to %2").arg(route.name(), nameOr(previous));
  }
  void didReplace(const Route& newRoute, const Route& oldRoute) override {
    calls << QStringLiteral("replace %1 by %2").arg(oldRoute.name(), newRoute.name());
  }
  void didRemove(const Route& route, const Route* previous) override {
    calls << QStringLiteral("remove %1 above %2").arg(route.name(), nameOr(previous));
  }
  QStringList calls;
};

// A function's static, so the controller and the page can both write to it, even from destructors.
// It outlives each test, which is why SetUp clears it.
QStringList& navigationJournal() {
  static QStringList lines;
  return lines;
}

// Nothing here calls onClose(): its line in the journal shows that the service registry called it
// when the route's scope ended.
struct PageController {
  // The parameter has the member's name and has been moved from by the time the body runs, so the
  // journal must read this->name.
  explicit PageController(QString name) : name(std::move(name)) { navigationJournal() << "make " + this->name; }
  void onClose() { navigationJournal() << "close " + name; }
  QString name;
};

// A page that still needs its controller while it closes.
class ControlledPage : public QLabel {
 public:
  explicit ControlledPage(const Route& route) : QLabel(route.name()) {}
  // Looks the controller up while the page is being destroyed, which fixes the order: page first,
  // controller after.
  ~ControlledPage() override {
    navigationJournal() << "page gone, controller " +
                               (Services::isRegistered<PageController>() ? QString("still there") : QString("missing"));
  }
};

// Registers only a factory. The controller is made at the first find(), and the scope passed in
// ties its life to the route that was pushed.
struct ControllerBinding : platform::Binding {
  void dependencies(Services::Scope scope) override {
    Services::lazyPut<PageController>([] { return std::make_unique<PageController>(QStringLiteral("controller")); },
                                      scope);
  }
};

QWidget* labelPage(const Route& route) {
  auto* page = new QLabel(route.name());
  page->setObjectName(route.name());
  return page;
}

// Gives each test a fresh navigator with three named routes and an observer. The observer is a
// member and so outlives the navigator, which TearDown deletes first.
class NavigatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    navigationJournal().clear();
    navigator = new Navigator;
    navigator->resize(375, 812);
    // Order matters: the first entry is also the one opened for a name that isn't in the table.
    navigator->setRoutes({
        {QStringLiteral("/home"), labelPage, nullptr},
        {QStringLiteral("/reader"), labelPage, nullptr},
        {QStringLiteral("/controlled"), [](const Route& r) -> QWidget* { return new ControlledPage(r); },
         std::make_shared<ControllerBinding>()},
    });
    navigator->addObserver(&observer);
    navigator->show();
  }
  void TearDown() override {
    // Null when a test has deleted the navigator itself, and deleting null does nothing. The
    // events it leaves behind run before the registry is emptied.
    delete navigator;
    QCoreApplication::processEvents();
    Services::reset();
  }

  QStringList stack() const {
    QStringList names;
    for (const Route* route : navigator->routes()) names << route->name();
    return names;
  }

  // Only the top page is visible.
  bool onlyTopVisible() const {
    // Bottom to top, so the last is the top. On an empty stack the loop never runs, last() isn't
    // called, and the answer is true.
    const QList<const Route*> routes = navigator->routes();
    for (const Route* route : routes) {
      if (route->page()->isVisible() != (route == routes.last())) return false;
    }
    return true;
  }

  Navigator* navigator = nullptr;
  RecordingObserver observer;
};

// Each step acts on the stack the step before left behind, so steps can't be reordered or dropped
// alone. The last ones show the difference between the two pops: with one route left maybePop()
// refuses, while pop() takes it and empties the stack.
TEST_F(NavigatorTest, SequencesOfOperationsKeepTheStackAndTellTheObservers) {
  struct Step {
    std::function<void(Navigator&)> act;
    QStringList stack;
    QString heard;  // the observer's one call for this step
  };
  auto top = [](Navigator& n) { return n.current(); };
  const std::vector<Step> steps = {
      {[](Navigator& n) { n.pushNamed("/home"); }, {"/home"}, "push /home over --"},
      {[](Navigator& n) { n.pushNamed("/reader"); }, {"/home", "/reader"}, "push /reader over /home"},
      {[](Navigator& n) {
         // A page given directly, with a name that isn't in the route table.
         n.push(RoutePage{"/details", labelPage, nullptr});
       },
       {"/home", "/reader", "/details"},
       "push /details over /reader"},
      {[](Navigator& n) { n.pushReplacementNamed("/home"); },
       {"/home", "/reader", "/home"},
       "replace /details by /home"},
      {[&](Navigator& n) { n.removeRoute(n.previousOf(top(n))); }, {"/home", "/home"}, "remove /reader above /home"},
      {[](Navigator& n) { n.pop(); }, {"/home"}, "pop /home to /home"},
      {[](Navigator& n) { EXPECT_FALSE(n.maybePop()); }, {"/home"}, ""},
      {[](Navigator& n) { n.pushNamed("/reader"); }, {"/home", "/reader"}, "push /reader over /home"},
      {[&](Navigator& n) { n.removeRoute(top(n)); }, {"/home"}, "remove /reader above /home"},
      {[](Navigator& n) { EXPECT_TRUE(n.pop()); }, {}, "pop /home to --"},
      {[](Navigator& n) { EXPECT_FALSE(n.pop()); }, {}, ""},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    // Forgets the calls of earlier steps, so the comparison below demands exactly one call, or
    // none where heard is empty.
    observer.calls.clear();
    steps[i].act(*navigator);
    EXPECT_EQ(stack(), steps[i].stack);
    EXPECT_EQ(observer.calls, steps[i].heard.isEmpty() ? QStringList() : QStringList{steps[i].heard});
    EXPECT_TRUE(onlyTopVisible());
    // Only a route with another beneath it counts as poppable, although pop() itself also closes
    // the last one.
    EXPECT_EQ(navigator->canPop(), steps[i].stack.size() > 1);
  }
}

TEST_F(NavigatorTest, NamesNotInTheTableOpenTheFirstEntry) {
  for (const QString& name : {QStringLiteral("/nowhere"), QString()}) {
    // The arguments must reach the fallback page too, not only a page that was found by name.
    navigator->pushNamed(name, {{"k", 1}});
    ASSERT_NE(navigator->current(), nullptr);
    EXPECT_EQ(navigator->current()->name(), QStringLiteral("/home"));
    EXPECT_EQ(navigator->current()->arguments().value("k").toInt(), 1);
  }
}

TEST_F(NavigatorTest, ThePusherAwaitsTheResultOfThePop) {
  QVariant answer;
  bool resumed = false;
  // The captures live in the lambda object and not in the coroutine's frame, so openReader has to
  // stay in scope until the task has finished.
  auto openReader = [&]() -> QCoro::Task<> {
    answer = co_await navigator->pushNamed("/reader");
    resumed = true;
  };
  // Runs at once as far as the co_await, so the reader is already on top in the next check.
  auto task = openReader();
  ASSERT_EQ(navigator->current()->name(), QStringLiteral("/reader"));
  EXPECT_FALSE(resumed);

  navigator->pop(QVariantMap{{"pastQuantity", 0.0}, {"ifFollowAlong", true}});
  // The pusher goes on from the event loop, never inside the pop.
  EXPECT_FALSE(resumed);
  ASSERT_TRUE(testing_support::spinUntil([&] { return resumed; }));
  const QVariantMap map = answer.toMap();
  // 0.0 must arrive as a double and not be narrowed to an integer on the way through the result.
  EXPECT_EQ(map.value("pastQuantity").metaType(), QMetaType::fromType<double>());
  EXPECT_TRUE(map.value("ifFollowAlong").toBool());
}

TEST_F(NavigatorTest, RoutesClosedWithoutAPopAnswerTheirPushersWithNothing) {
  RouteResult replaced = navigator->pushNamed("/reader");
  // The third argument answers the pusher of the route being replaced, not that of the new one.
  navigator->pushReplacementNamed("/home", {}, QStringLiteral("gave way"));
  EXPECT_TRUE(replaced.isDone());
  EXPECT_EQ(replaced.value().toString(), QStringLiteral("gave way"));

  RouteResult removed = navigator->pushNamed("/reader");
  navigator->removeRoute(navigator->current());
  EXPECT_TRUE(removed.isDone());
  // Removal carries no answer, so the pusher gets an invalid QVariant, which it can tell from any
  // real value.
  EXPECT_FALSE(removed.value().isValid());

  // A pusher still waiting when the navigator goes is not left hanging.
  bool resumed = false;
  auto wait = [&]() -> QCoro::Task<> {
    co_await navigator->pushNamed("/reader");
    resumed = true;
  };
  auto task = wait();
  delete navigator;
  // TearDown deletes this pointer again, so it must be null by then.
  navigator = nullptr;
  EXPECT_TRUE(testing_support::spinUntil([&] { return resumed; }));
}

TEST_F(NavigatorTest, PagesReadRecordsFromTheirArguments) {
  navigator->pushNamed(
      "/reader", {{"book", QVariant::fromValue(Card{"b1", 12})}, {"chapterId", QStringLiteral("c3")}, {"turnWay", 1}});
  const Route* route = navigator->current();
  // Both lookups start from a widget inside the page, as a button's handler would, and have to
  // climb to the page's route and its navigator.
  auto* child = new QPushButton(route->page());
  EXPECT_EQ(Route::of(child), route);
  EXPECT_EQ(Navigator::of(child), navigator);

  const std::optional<Card> card = route->argument<Card>("book");
  ASSERT_TRUE(card);
  EXPECT_EQ(card->id, QStringLiteral("b1"));
  EXPECT_EQ(card->pages, 12);
  EXPECT_EQ(route->argument<QString>("chapterId"), QStringLiteral("c3"));
  EXPECT_EQ(route->argument<int>("turnWay"), 1);
  // A value of another type gives nullopt just as a missing key does, rather than a default Card.
  EXPECT_EQ(route->argument<Card>("chapterId"), std::nullopt);  // not a card
  EXPECT_EQ(route->argument<QString>("missing"), std::nullopt);
}

TEST_F(NavigatorTest, ABindingsControllersAreMadeOnFirstLookupAndClosedWithTheRoute) {
  navigator->pushNamed("/controlled");
  EXPECT_TRUE(Services::isRegistered<PageController>());
  // Registered means a factory is known; made means the object exists. Pushing the route gives
  // only the first.
  EXPECT_FALSE(Services::isMade<PageController>());
  EXPECT_TRUE(navigationJournal().isEmpty());

  Services::find<PageController>();
  EXPECT_EQ(navigationJournal(), QStringList({"make controller"}));

  // A route pushed over it leaves it alone.
  navigator->pushNamed("/reader");
  navigator->pop();
  // Lets the closed reader's leftovers run, so that a controller wrongly taken along with it would
  // be noticed here.
  QCoreApplication::processEvents();
  EXPECT_TRUE(Services::isMade<PageController>());

  navigator->pop();
  // The page goes with the next round of deferred deletions.
  EXPECT_TRUE(Services::isRegistered<PageController>());
  // Asks for the deferred deletions by name, as nothing here returns to an outer event loop that
  // would carry them out.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(Services::isRegistered<PageController>());
  EXPECT_EQ(navigationJournal(),
            QStringList({"make controller", "page gone, controller still there", "close controller"}));
}

// The pop runs inside the clicked signal of the very button that is the page, so the page must
// outlive that call. Deleting it on the spot would destroy the sender while its signal is still
// being delivered.
TEST_F(NavigatorTest, APageMayPopItselfFromItsOwnButton) {
  navigator->push(RoutePage{"/self",
                            [](const Route&) -> QWidget* {
                              auto* button = new QPushButton(QStringLiteral("back"));
                              QObject::connect(button, &QPushButton::clicked,
                                               [button] { Navigator::of(button)->pop(QStringLiteral("done")); });
                              return button;
                            },
                            nullptr});
  // Covers the button's page and uncovers it again, so the click also proves that a page brought
  // back to the top takes input.
  RouteResult result = navigator->pushNamed("/reader");
  navigator->pop();
  auto* button = qobject_cast<QPushButton*>(navigator->current()->page());
  ASSERT_NE(button, nullptr);
  // The click needs the window on screen, with the button in its final place.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(navigator));
  QTest::mouseClick(button, Qt::LeftButton);
  // The button's route was the only one left, so its own pop empties the stack.
  EXPECT_TRUE(navigator->routes().isEmpty());
  QCoreApplication::processEvents();
}

}  // namespace

namespace {

// A page whose texts ask for far more than a phone's width: one long line, and a
// wrapped text with a word longer than the screen.
QWidget* widePage(const Route&) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  // A label without word wrap asks for the width of its whole text, here 80 wide characters on one
  // line.
  column->addWidget(new QLabel(QString(80, QChar(0x5B57))));
  auto* wrapped = new QLabel(QString(300, QLatin1Char('x')));
  wrapped->setWordWrap(true);
  column->addWidget(wrapped);
  return page;
}

TEST(NavigatorSizeTest, NoPageWidensTheWindowAroundTheStackNorLeavesItWideAfterItCloses) {
  // The stack in a window's layout, as the root view holds it.
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(0, 0, 0, 0);
  auto* stack = new Navigator(&window);
  column->addWidget(stack);
  stack->setRoutes({{QStringLiteral("/home"), labelPage, nullptr}, {QStringLiteral("/wide"), widePage, nullptr}});
  window.resize(375, 812);
  window.show();
  stack->pushNamed(QStringLiteral("/home"));
  // Delivers the posted layout requests and then activates the layout at once, so a minimum width
  // passed up by a page has reached the window before its size is read.
  const auto settle = [&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    column->activate();
  };
  settle();
  ASSERT_EQ(window.size(), QSize(375, 812));

  stack->pushNamed(QStringLiteral("/wide"));
  settle();
  EXPECT_EQ(window.size(), QSize(375, 812));
  EXPECT_EQ(stack->current()->page()->width(), 375) << "the page takes the stack's width";
  // A larger minimum would force the window wider than the phone's 375 and keep it from shrinking
  // back.
  EXPECT_LE(window.minimumWidth(), 375);

  stack->pop();
  // The closed page has to be really gone, or the size afterwards would say nothing about what it
  // leaves behind.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  settle();
  EXPECT_EQ(window.size(), QSize(375, 812));
  // This test doesn't use the fixture, so it empties the registry itself.
  Services::reset();
}

}  // namespace
