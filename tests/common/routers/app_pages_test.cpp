/*
 * Drives the app's route table and its route observer through a real navigator and checks what the
 * user would see after each move. A fixture builds a window, hooks the table and the observer to
 * the navigator and puts up an overlay. The tests then push, pop, replace and remove routes and
 * compare system bars, orientation and overlay visibility with expected states. Page builders and
 * a lazily made controller are plugged in through static calls, so that state lives outside the
 * fixture, and the tests handle it themselves.
 */
#include "common/routers/app_pages.h"

#include <gtest/gtest.h>

#include "common/routers/app_bindings.h"
#include "common/routers/route_observers.h"
#include "common/utils/tools/overlay_manager.h"
#include "common/utils/tools/screen_orientation.h"
#include "data/entities/book_detail.h"
#include "platform/navigator.h"
#include "platform/system_ui.h"

#include <QLabel>

namespace {

using platform::Navigator;
using platform::Orientation;
using platform::Route;
using platform::Services;
using platform::SystemBars;
using platform::SystemUi;

// Counts constructions and closings in statics, which nothing here sets back to zero. The lifetime
// test compares absolute values, so another test that makes one of these would upset its numbers.
struct FakeShellController {
  static int made;
  static int closed;
  FakeShellController() { ++made; }
  void onClose() { ++closed; }
};
int FakeShellController::made = 0;
int FakeShellController::closed = 0;

// The root window with the table, the observer and a mini player up.
class AppPagesTest : public ::testing::Test {
 protected:
  // The observer is attached before any route is pushed, so it sees the first push of every test.
  void SetUp() override {
    SystemUi::instance().reset();
    // Landscape is stored because the other expected states are portrait. With portrait stored, a
    // comic reader that ignored the setting would go unnoticed.
    ScreenOrientation::setStoredDirectionSource([] { return ScreenOrientation::landscape; });
    window = new QWidget;
    window->resize(375, 812);
    navigator = new Navigator(window);
    navigator->resize(window->size());
    navigator->setRoutes(AppPages::routes());
    navigator->addObserver(&AppPages::observer());
    Navigator::setRoot(navigator);
    window->show();
    OverlayManager::injectOverlay(new QLabel(QStringLiteral("mini player")), OverlayKey::music);
  }
  void TearDown() override {
    OverlayManager::removeOverlay(OverlayKey::music);
    delete window;
    // No event loop runs here, so pending deleteLater calls are carried out by hand before the
    // services are reset.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Services::reset();
  }

  struct State {
    SystemBars bars;
    Orientation orientation;
    bool miniPlayer;
  };
  static State now() {
    return {SystemUi::instance().bars(), SystemUi::instance().orientation(),
            OverlayManager::isShown(OverlayKey::music)};
  }

  QWidget* window = nullptr;
  Navigator* navigator = nullptr;
};

TEST_F(AppPagesTest, TheTableHoldsTheElevenRoutesInOrder) {
  QStringList names;
  for (const auto& page : AppPages::routes()) names << page.name;
  EXPECT_EQ(names, QStringList({"/application", "/classify", "/read", "/sign_in", "/comment", "/comment_info", "/web",
                                "/read_book", "/player", "/download", "/message"}));
  // Collected in table order, so the comparison below fails on a reordering as well as on a
  // binding added or dropped.
  QStringList withoutBinding;
  for (const auto& page : AppPages::routes()) {
    if (!page.binding) withoutBinding << page.name;
  }
  EXPECT_EQ(withoutBinding, QStringList({"/comment", "/comment_info", "/player"}));
}

TEST_F(AppPagesTest, PushesAndPopsSwitchBarsOrientationAndTheMiniPlayer) {
  using Step = std::pair<std::function<void(Navigator&)>, State>;
  // The inner lambda copies the name, since it runs long after this call has returned and a
  // reference would dangle.
  auto pushNamed = [](QString name) { return [name](Navigator& n) { n.pushNamed(name); }; };
  auto pop = [](Navigator& n) { n.pop(); };
  const State shell{SystemBars::topAndBottom, Orientation::portrait, true};
  const State comic{SystemBars::none, Orientation::landscape, false};
  const State novel{SystemBars::none, Orientation::portrait, false};
  const State player{SystemBars::topAndBottom, Orientation::portrait, false};
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  // Each step pairs an action with the state expected straight after it, so states carry over
  // within a case. In the replacing case the comic reader's landscape outlasts its replacement by
  // /sign_in, and the push of /read_book keeps it too. Removing /read_book changes nothing, and
  // only the pop of /sign_in, which uncovers /application, brings the shell state back.
  const std::vector<Case> cases = {
      {"comic reader from the details page and back",
       {{pushNamed("/application"), shell},
        {[](Navigator& n) {
           n.push({"/details", nullptr, nullptr});
         },
         shell},
        {pushNamed("/read"), comic},
        {pop, shell}}},
      {"player over the novel reader and back keeps bars and mini player hidden",
       {{pushNamed("/application"), shell},
        {pushNamed("/read_book"), novel},
        {pushNamed("/player"), novel},
        {pop, novel},
        {pop, shell}}},
      {"back from the comic reader to the novel reader turns to portrait only",
       {{pushNamed("/application"), shell},
        {pushNamed("/read_book"), novel},
        {pushNamed("/read"), comic},
        {pop, novel}}},
      {"the player alone hides only the mini player",
       {{pushNamed("/application"), shell}, {pushNamed("/player"), player}, {pop, shell}}},
      {"popping the last route shows everything again", {{pushNamed("/read"), comic}, {pop, shell}}},
      {"replacing and removing switch nothing",
       {{pushNamed("/application"), shell},
        {pushNamed("/read"), comic},
        {[](Navigator& n) { n.pushReplacementNamed("/sign_in"); }, comic},
        {pushNamed("/read_book"), comic},
        {[](Navigator& n) { n.removeRoute(n.current()); }, comic},
        {pop, shell}}},
      {"a popped route without a name counts as none of the readers",
       {{pushNamed("/read_book"), novel},
        {[](Navigator& n) {
           n.push({QString(), nullptr, nullptr});
         },
         novel},
        {pop, novel},
        {pop, shell}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the stack left by the previous case; the first case, for example, ends with
    // /application still on it. These pops reach the observer and may switch things, so the bars
    // and the overlay are put back afterwards, not before.
    while (navigator->pop()) {
    }
    SystemUi::instance().reset();
    OverlayManager::show();
    for (size_t i = 0; i < c.steps.size(); ++i) {
      // Adds the step index to the case name in a failure message, as one loop body checks every
      // step.
      SCOPED_TRACE(i);
      c.steps[i].first(*navigator);
      const State got = now();
      EXPECT_EQ(got.bars, c.steps[i].second.bars);
      EXPECT_EQ(got.orientation, c.steps[i].second.orientation);
      EXPECT_EQ(got.miniPlayer, c.steps[i].second.miniPlayer);
    }
  }
}

TEST_F(AppPagesTest, UnknownNamesOpenTheShellAndUnpluggedRoutesNameThemselves) {
  // A null name takes the same fallback as an unknown one.
  for (const QString& name : {QStringLiteral("/nowhere"), QString()}) {
    navigator->pushNamed(name);
    EXPECT_EQ(navigator->current()->name(), QStringLiteral("/application"));
  }
  navigator->pushNamed("/classify");
  auto* label = navigator->current()->page()->findChild<QLabel*>("RoutePlaceholderName");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("/classify"));
}

TEST_F(AppPagesTest, PluggedPagesReadTheirArgumentsFromTheRoute) {
  AppPages::setPageBuilder("/download", [](const Route& route) -> QWidget* {
    auto* page = new QLabel;
    page->setObjectName("DownloadSelectPage");
    // Two fallbacks: a missing argument becomes an empty book, and a book without a title shows
    // "?". The check for the real title below therefore fails if the argument gets lost on the
    // way.
    page->setText(route.argument<BookDetailResponse>("book").value_or(BookDetailResponse{}).title.value_or("?"));
    return page;
  });
  // This name is not in the table. Registering it must do no harm to the pushes that follow.
  AppPages::setPageBuilder("/not_a_route", [](const Route&) -> QWidget* { return new QLabel; });

  BookDetailResponse book;
  book.bookId = "b1";
  book.title = QStringLiteral("书名");
  navigator->pushNamed("/download", {{"book", QVariant::fromValue(book)}});
  auto* page = qobject_cast<QLabel*>(navigator->current()->page());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->objectName(), QStringLiteral("DownloadSelectPage"));
  EXPECT_EQ(page->text(), QStringLiteral("书名"));

  // A null builder brings the placeholder page back, which also keeps this test's page out of
  // later tests.
  AppPages::setPageBuilder("/download", nullptr);
  navigator->pushNamed("/download");
  EXPECT_EQ(navigator->current()->page()->objectName(), QStringLiteral("RoutePlaceholderPage"));
}

TEST_F(AppPagesTest, TheShellBindingsControllersLiveAsLongAsTheShell) {
  // Registered before the push, because the binding runs when the shell route opens. The factory
  // waits for the first find: made is still 0 after the push, and 1 after two finds, as the second
  // returns the same instance.
  ApplicationBinding::lazyController<FakeShellController>([] { return std::make_unique<FakeShellController>(); });
  navigator->pushNamed("/application");
  EXPECT_TRUE(Services::isRegistered<FakeShellController>());
  EXPECT_EQ(FakeShellController::made, 0);
  Services::find<FakeShellController>();
  Services::find<FakeShellController>();
  EXPECT_EQ(FakeShellController::made, 1);

  // Covering the shell and uncovering it again must not close the controller. Deferred deletions
  // are flushed first, so that a wrongly scheduled closing would show in the count.
  navigator->pushNamed("/read");
  navigator->pop();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(FakeShellController::closed, 0);

  // Replacement takes the shell off the stack for good, so its controller is closed once and its
  // registration goes too.
  navigator->pushReplacementNamed("/sign_in");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(FakeShellController::closed, 1);
  EXPECT_FALSE(Services::isRegistered<FakeShellController>());
}

}  // namespace
