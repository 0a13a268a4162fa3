// The page-turn view on an offscreen window, driven by synthetic mouse events
// as a user's presses, drags and releases; and the owners of presses inside a page.

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QVariantAnimation>

#include "common/utils/turn/base/book_fx.h"
#include "common/utils/turn/base/book_fx_state.h"
#include "common/utils/turn/base/press_area.h"
#include "common/utils/turn/base/turn_controller.h"
#include "platform/clock.h"
#include "platform/pointer_router.h"
#include "support/async.h"
#include "support/page_size.h"
#include "turn_test_pages.h"

namespace {

using testing_support::spinUntil;

using testing_support::H;
using testing_support::W;

class BookFxWidgetTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    platform::Clock::setScale(50);  // a 500 ms turn takes 10 ms
    controller.setTotal(6);
    controller.setIndex(2);
    view = BookFx::builder(
        &controller, &pages, [this](int i) { pageChanged.push_back(i); }, [this](bool b) { panel.push_back(b); },
        QSizeF(W, H), GetParam());
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
  }
  void TearDown() override { delete view; }

  QWindow* window() const { return view->windowHandle(); }
  bool settled() const { return view->state().atRest(); }

  void tap(QPoint at) {
    QTest::mouseClick(window(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(spinUntil([this] { return settled(); }));
  }
  void drag(QPoint from, QPoint to) {
    QTest::mousePress(window(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 8; ++step) QTest::mouseMove(window(), from + (to - from) * step / 8);
    QTest::mouseRelease(window(), Qt::LeftButton, {}, to);
    ASSERT_TRUE(spinUntil([this] { return settled(); }));
  }

  // The page view that shows, if any.
  QWidget* livePage() const {
    for (QWidget* child : view->findChildren<QWidget*>()) {
      if (child->isVisible() && view->rect().intersects(child->geometry())) return child;
    }
    return nullptr;
  }

  TurnController controller;
  turn_test::ColourPages pages;
  std::vector<int> pageChanged;
  std::vector<bool> panel;
  BookFx* view = nullptr;
};

TEST_P(BookFxWidgetTest, TapsAndDragsTurnForwardAndBack) {
  ASSERT_NE(livePage(), nullptr);
  EXPECT_EQ(livePage()->objectName(), QStringLiteral("2"));

  tap(QPoint(320, 400));
  EXPECT_EQ(controller.index(), 3);
  tap(QPoint(60, 400));
  EXPECT_EQ(controller.index(), 2);
  drag(QPoint(300, 100), QPoint(80, 120));
  EXPECT_EQ(controller.index(), 3);
  drag(QPoint(100, 700), QPoint(330, 690));
  EXPECT_EQ(controller.index(), 2);
  tap(QPoint(187, 400));
  EXPECT_EQ(controller.index(), 2);

  EXPECT_EQ(pageChanged, (std::vector<int>{3, 2, 3, 2}));
  EXPECT_EQ(panel, (std::vector<bool>{false, false, false, false, true}));
  // At rest the live page view is the current one, in place.
  ASSERT_NE(livePage(), nullptr);
  EXPECT_EQ(livePage()->objectName(), QStringLiteral("2"));
  EXPECT_EQ(livePage()->geometry(), QRect(0, 0, int(W), int(H)));
  EXPECT_EQ(platform::PointerRouter::instance().pressOwner(0), nullptr);
}

TEST_P(BookFxWidgetTest, DuringATurnThePagesArePaintedFromSnapshots) {
  QTest::mousePress(window(), Qt::LeftButton, {}, QPoint(300, 100));
  QTest::mouseMove(window(), QPoint(250, 100));
  QTest::mouseMove(window(), QPoint(150, 100));
  EXPECT_FALSE(controller.idle());
  EXPECT_EQ(livePage(), nullptr);

  QImage frame(QSize(int(W) * 2, int(H) * 2), QImage::Format_ARGB32_Premultiplied);
  frame.setDevicePixelRatio(2);
  frame.fill(Qt::black);
  view->render(&frame);
  EXPECT_EQ(frame.pixel(20, 200), turn_test::colour(2).rgba());    // the moving page
  EXPECT_EQ(frame.pixel(740, 1600), turn_test::colour(3).rgba());  // the next page, uncovered

  QTest::mouseRelease(window(), Qt::LeftButton, {}, QPoint(150, 100));
  ASSERT_TRUE(spinUntil([this] { return settled(); }));
  EXPECT_EQ(controller.index(), 3);
  ASSERT_NE(livePage(), nullptr);
  EXPECT_EQ(livePage()->objectName(), QStringLiteral("3"));
}

// The pictures are taken ahead; a page that changed at rest must not turn
// with its old look.
TEST_P(BookFxWidgetTest, ATurnShowsThePageAsItLooksNow) {
  ASSERT_TRUE(spinUntil([this] { return view->snapshots().holds(2); }));
  QWidget* page = livePage();
  ASSERT_NE(page, nullptr);
  QPalette palette = page->palette();
  palette.setColor(QPalette::Window, Qt::black);
  page->setPalette(palette);
  // The page paints its new look, as an update at rest would.
  page->repaint();
  EXPECT_FALSE(view->snapshots().holds(2)) << "the picture taken ahead still shows the old look";

  QTest::mousePress(window(), Qt::LeftButton, {}, QPoint(300, 100));
  QTest::mouseMove(window(), QPoint(250, 100));
  QTest::mouseMove(window(), QPoint(150, 100));
  QImage frame(QSize(int(W), int(H)), QImage::Format_ARGB32_Premultiplied);
  frame.fill(Qt::white);
  view->render(&frame);
  EXPECT_EQ(frame.pixel(10, 100), QColor(Qt::black).rgba());
  QTest::mouseRelease(window(), Qt::LeftButton, {}, QPoint(150, 100));
  ASSERT_TRUE(spinUntil([this] { return settled(); }));
}

// New pages (a font change) build only the page shown; its neighbours and the
// pictures a turn paints wait for a press, and then show the new pages.
TEST_P(BookFxWidgetTest, AfterARebuildThePagesAroundWaitForAPress) {
  pages.shift = 5;
  pages.builds.clear();
  view->rebuild(QSizeF(W, H), GetParam());
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(pages.builds, (std::map<int, int>{{2, 1}}));
  ASSERT_NE(livePage(), nullptr);
  EXPECT_EQ(livePage()->objectName(), QStringLiteral("2"));

  QTest::mousePress(window(), Qt::LeftButton, {}, QPoint(300, 100));
  EXPECT_EQ(pages.builds, (std::map<int, int>{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}));
  QTest::mouseMove(window(), QPoint(250, 100));
  QTest::mouseMove(window(), QPoint(150, 100));
  QImage frame(QSize(int(W), int(H)), QImage::Format_ARGB32_Premultiplied);
  frame.fill(Qt::black);
  view->render(&frame);
  EXPECT_EQ(frame.pixel(10, 100), turn_test::colour(2 + 5).rgba());   // the moving page, as built anew
  EXPECT_EQ(frame.pixel(370, 800), turn_test::colour(3 + 5).rgba());  // the next page, uncovered
  QTest::mouseRelease(window(), Qt::LeftButton, {}, QPoint(150, 100));
  ASSERT_TRUE(spinUntil([this] { return settled(); }));
  EXPECT_EQ(controller.index(), 3);
}

// Quick taps arrive as a press, a release, a double click and a release.
TEST_P(BookFxWidgetTest, DoubleClickTurnsTwice) {
  QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(320, 400));
  ASSERT_TRUE(spinUntil([this] { return settled(); }));
  QMouseEvent press(QEvent::MouseButtonDblClick, QPointF(320, 400), view->mapToGlobal(QPointF(320, 400)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(320, 400), view->mapToGlobal(QPointF(320, 400)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view, &press);
  QApplication::sendEvent(view, &release);
  ASSERT_TRUE(spinUntil([this] { return settled(); }));
  EXPECT_EQ(controller.index(), 4);
}

TEST_P(BookFxWidgetTest, JumpShowsThePageAtOnce) {
  controller.jumpTo(5);
  EXPECT_EQ(controller.index(), 5);
  ASSERT_NE(livePage(), nullptr);
  EXPECT_EQ(livePage()->objectName(), QStringLiteral("5"));
  EXPECT_TRUE(pageChanged.empty());
}

// A small control inside the page owns its presses: its taps never turn the page.
TEST_P(BookFxWidgetTest, PressOnAControlInsideThePageIsNotAPageGesture) {
  QWidget* page = livePage();
  ASSERT_NE(page, nullptr);
  auto* control = new QWidget(page);
  control->setGeometry(300, 380, 60, 40);
  control->show();
  int downs = 0;
  int ups = 0;
  PressArea::attach(control, PressOwner::control,
                    {[&](const PressEvent& e) {
                       ++downs;
                       EXPECT_EQ(e.localPosition, QPointF(20, 20));
                     },
                     nullptr, [&](const PressEvent&) { ++ups; }});

  tap(QPoint(320, 400));
  EXPECT_EQ(controller.index(), 2);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);
  EXPECT_TRUE(panel.empty());

  tap(QPoint(320, 300));  // beside the control: the page turns
  EXPECT_EQ(controller.index(), 3);
  EXPECT_EQ(downs, 1);
}

// A control that goes away while it is pressed (its page rebuilt) takes its claim
// with it: the release ends the pointer, and the next tap is the page's again.
TEST_P(BookFxWidgetTest, AControlDestroyedDuringItsPressLeavesThePageFree) {
  QWidget* page = livePage();
  ASSERT_NE(page, nullptr);
  QPointer<QWidget> control = new QWidget(page);
  control->setGeometry(300, 380, 60, 40);
  control->show();
  PressArea::attach(control, PressOwner::control);
  platform::PointerRouter& router = platform::PointerRouter::instance();

  QTest::mousePress(window(), Qt::LeftButton, {}, QPoint(320, 400));
  EXPECT_EQ(router.pressOwner(0), control.data());
  delete control.data();
  EXPECT_EQ(router.pressOwner(0), nullptr);
  QTest::mouseRelease(window(), Qt::LeftButton, {}, QPoint(320, 400));
  ASSERT_TRUE(spinUntil([this] { return settled(); }));
  EXPECT_EQ(controller.index(), 2);

  tap(QPoint(320, 400));
  EXPECT_EQ(controller.index(), 3);
}

TEST_P(BookFxWidgetTest, DisabledViewIgnoresEveryGesture) {
  controller.disable();
  tap(QPoint(320, 400));
  drag(QPoint(300, 100), QPoint(80, 100));
  tap(QPoint(187, 400));
  EXPECT_EQ(controller.index(), 2);
  EXPECT_TRUE(panel.empty());
}

INSTANTIATE_TEST_SUITE_P(BothWays, BookFxWidgetTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "curl" : "cover"; });

// The reading area sees a gesture once, even when the widget under it accepts
// it (a widget that handles presses itself); a control inside it owns its presses.
TEST(PressAreaTest, TheReadingAreaSeesOnlyWhatNoControlInsideOwns) {
  class Accepting : public QWidget {
   public:
    using QWidget::QWidget;
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  };
  QWidget outer;
  outer.resize(200, 200);
  auto* middle = new QWidget(&outer);  // ignores events: Qt hands them on to outer
  middle->setGeometry(0, 0, 200, 200);
  auto* inner = new Accepting(middle);
  inner->setGeometry(50, 50, 50, 50);
  std::vector<std::string> order;
  std::vector<QPointF> outerDowns;
  PressArea::attach(&outer, PressOwner::readingArea,
                    {[&](const PressEvent& e) {
                       order.push_back("outer down");
                       outerDowns.push_back(e.localPosition);
                     },
                     [&](const PressEvent&) { order.push_back("outer move"); },
                     [&](const PressEvent&) { order.push_back("outer up"); }});
  outer.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&outer));

  // No control: the reading area gets the whole gesture on the plain middle widget.
  QTest::mousePress(outer.windowHandle(), Qt::LeftButton, {}, QPoint(60, 70));
  QTest::mouseMove(outer.windowHandle(), QPoint(70, 70));
  QTest::mouseRelease(outer.windowHandle(), Qt::LeftButton, {}, QPoint(70, 70));
  EXPECT_EQ(order, (std::vector<std::string>{"outer down", "outer move", "outer up"}));

  order.clear();
  PressArea::attach(inner, PressOwner::control,
                    {[&](const PressEvent& e) {
                       order.push_back("inner down");
                       EXPECT_EQ(e.localPosition, QPointF(10, 20));
                     },
                     nullptr, [&](const PressEvent&) { order.push_back("inner up"); }});
  QTest::mousePress(outer.windowHandle(), Qt::LeftButton, {}, QPoint(60, 70));
  QTest::mouseMove(outer.windowHandle(), QPoint(65, 70));
  QTest::mouseRelease(outer.windowHandle(), Qt::LeftButton, {}, QPoint(65, 70));
  EXPECT_EQ(order, (std::vector<std::string>{"inner down", "inner up"}));

  // Beside the control the reading area has the press again.
  order.clear();
  QTest::mouseClick(outer.windowHandle(), Qt::LeftButton, {}, QPoint(150, 150));
  EXPECT_EQ(order, (std::vector<std::string>{"outer down", "outer up"}));
  EXPECT_EQ(outerDowns, (std::vector<QPointF>{QPointF(60, 70), QPointF(150, 150)}));

  // The right button is no touch.
  order.clear();
  QTest::mouseClick(outer.windowHandle(), Qt::RightButton, {}, QPoint(60, 70));
  EXPECT_TRUE(order.empty());
}

}  // namespace
