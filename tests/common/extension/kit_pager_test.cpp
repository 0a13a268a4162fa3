/*
 * Drives the paging widgets with synthetic pointer input and checks where they come to rest: the
 * cached pager, an inner pager nested in an outer one, the zoomable photo gallery and the home
 * tabs. The gestures carry their own time stamps from a local clock, so swipe speed depends on the
 * chosen step time and not on how fast the test runs. After a drag the tests wait in settle()
 * until scrolling ends, then compare the page or the pixel offset. Views are 375 wide, so page n
 * rests at n * 375.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QTouchEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "common/extension/cacheable_page_view.h"
#include "common/extension/my_photo_view_gallery.h"
#include "common/extension/tab_bar_view.h"
#include "common/utils/tools/page_view_scroll_utils.h"
#include "platform/clock.h"
#include "platform/photo_view.h"
#include "support/async.h"
#include "support/pointer_input.h"

using testing_support::ctrlWheel;
using testing_support::spinUntil;

namespace {

bool settle(platform::Scrollable* view) {
  return spinUntil([&] { return !view->isScrolling(); });
}

QLabel* label(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setAlignment(Qt::AlignCenter);
  return l;
}

}  // namespace

TEST(CacheablePageView, AMouseFlingTurnsOnePageAndASlowDragSettlesOnTheNearest) {
  platform::Clock::setScale(20);
  platform::PageController controller;
  std::unique_ptr<CacheablePageView> pager(CacheablePageView::builder(
      &controller, [](int i, QWidget* p) { return label(QStringLiteral("page %1").arg(i), p); }, 5));
  pager->resize(375, 812);
  pager->show();
  quint64 clock = 1000;
  // Speed comes from distance over time: ten steps of 8 ms carry 100 px in 80 ms, 1250 px/s. Steps
  // of 60 ms exceed the 40 ms pause in VelocityTracker, whose rule then yields no speed, so the
  // distance is weighed against half a page, 187.5 px: 180 px falls short and 240 px passes.
  struct Case {
    QPoint from, to;
    int msPerStep;
    int page;
  } cases[] = {
      {{300, 400}, {200, 400}, 8, 1},   // a short fast swipe left turns to the next page
      {{300, 400}, {120, 400}, 60, 1},  // slow, less than half a page: back to where it was
      {{300, 400}, {60, 400}, 60, 2},   // slow, more than half: the nearer page is the next
      {{100, 400}, {200, 400}, 8, 1},   // fast to the right: back one
      {{100, 400}, {110, 400}, 8, 1},   // within the slop: nothing moves
  };
  // The cases run in sequence on one pager, each starting on the page the one before left: 0 to 1,
  // stay on 1, on to 2, back to 1, stay on 1. Reordering them changes the expected pages.
  for (const Case& c : cases) {
    testing_support::drag(pager.get(), c.from, c.to, 10, c.msPerStep, clock);
    ASSERT_TRUE(settle(pager.get()));
    EXPECT_EQ(pager->currentPage(), c.page) << c.from.x() << " -> " << c.to.x() << " at " << c.msPerStep;
    EXPECT_NEAR(pager->pixels(), c.page * 375.0, 0.5);
    clock += 1000;
  }
  EXPECT_EQ(controller.page(), 1.0);  // at rest exactly on the page
}

namespace {

// An outer pager of three pages whose middle page holds an inner pager that hands its
// swipes past the ends to the outer one.
struct NestedPagers {
  explicit NestedPagers(int innerCount, int innerPage)
      : outerController(nullptr, 1), innerController(nullptr, innerPage), utils(&innerController, &outerController) {
    platform::Clock::setScale(20);
    outer = std::make_unique<platform::PageView>(
        &outerController, 3,
        [this, innerCount](int i, QWidget* p) -> QWidget* {
          if (i != 1) return label(QStringLiteral("outer %1").arg(i), p);
          auto* holder = new QWidget(p);
          auto* layout = new QVBoxLayout(holder);
          layout->setContentsMargins(0, 0, 0, 0);
          inner = new platform::PageView(
              &innerController, innerCount,
              [](int j, QWidget* q) { return label(QStringLiteral("inner %1").arg(j), q); }, 0.0, holder);
          layout->addWidget(inner);
          // Sits between the two pagers: a true answer from handleNotification() ends the
          // notification's way up, which is why the counter on the outer pager stays at 0 while
          // the inner one scrolls.
          platform::ScrollNotifications::listen(holder, [this, innerCount](const platform::ScrollNotification& n) {
            return utils.handleNotification(n, innerCount);
          });
          return holder;
        },
        1.0);
    platform::ScrollNotifications::listen(outer.get(), [this](const platform::ScrollNotification& n) {
      if (n.depth > 0 && n.metrics.axis == Qt::Horizontal) ++innerNotificationsSeenOutside;
      return false;
    });
    outer->resize(375, 812);
    outer->show();
    QCoreApplication::processEvents();
  }
  // Declaration order matters: members are destroyed in reverse, so outer goes before utils and
  // both controllers, which its pages and listeners use.
  platform::PageController outerController;
  platform::PageController innerController;
  PageViewScrollUtils utils;
  std::unique_ptr<platform::PageView> outer;
  QPointer<platform::PageView> inner;
  int innerNotificationsSeenOutside = 0;
  quint64 clock = 1000;
};

}  // namespace

TEST(PageViewScrollUtils, InnerPagerTurnsItsOwnPagesAndHandsTheEndsToTheOuter) {
  NestedPagers p(3, 1);
  ASSERT_TRUE(p.inner);
  EXPECT_EQ(p.outer->currentPage(), 1);
  // Between the inner pager's ends, a swipe turns the inner page only, unseen above.
  testing_support::drag(p.outer.get(), {300, 400}, {150, 400}, 10, 8, p.clock);
  ASSERT_TRUE(settle(p.inner));
  ASSERT_TRUE(settle(p.outer.get()));
  EXPECT_EQ(p.inner->currentPage(), 2);
  EXPECT_EQ(p.outer->currentPage(), 1);
  EXPECT_EQ(p.innerNotificationsSeenOutside, 0);
  EXPECT_FALSE(p.utils.isHandingOver());
  // At the inner pager's last page, the swipe moves the outer pager on.
  p.clock += 1000;
  testing_support::drag(p.outer.get(), {300, 400}, {150, 400}, 10, 8, p.clock);
  ASSERT_TRUE(settle(p.outer.get()));
  EXPECT_EQ(p.outer->currentPage(), 2);
  // The outer pager may have dropped its middle page, and the inner pager with it, after moving
  // on; a null inner then counts as passing.
  EXPECT_EQ(p.inner ? p.inner->currentPage() : 2, 2);
  EXPECT_FALSE(p.utils.isHandingOver());
  EXPECT_EQ(p.innerNotificationsSeenOutside, 0);
}

TEST(PageViewScrollUtils, AOnePageInnerPagerHandsBothWaysOver) {
  // With a single page, page 0 is both the first and the last, so a swipe either way has nowhere
  // to go inside. The outer pager goes from 1 to 0, is put back on 1, then goes to 2.
  NestedPagers p(1, 0);
  testing_support::drag(p.outer.get(), {100, 400}, {250, 400}, 10, 8, p.clock);
  ASSERT_TRUE(settle(p.outer.get()));
  EXPECT_EQ(p.outer->currentPage(), 0);
  p.outer->jumpToPage(1);
  QCoreApplication::processEvents();
  p.clock += 1000;
  testing_support::drag(p.outer.get(), {300, 400}, {150, 400}, 10, 8, p.clock);
  ASSERT_TRUE(settle(p.outer.get()));
  EXPECT_EQ(p.outer->currentPage(), 2);
}

TEST(PageViewScrollUtils, VerticalNotificationsPassOnUnhandled) {
  platform::PageController inner, outer;
  PageViewScrollUtils utils(&inner, &outer);
  platform::ScrollNotification n;
  n.metrics.axis = Qt::Vertical;
  n.kind = platform::ScrollNotification::Kind::userScroll;
  n.direction = platform::ScrollDirection::forward;
  EXPECT_FALSE(utils.handleNotification(n, 1));
  n.metrics.axis = Qt::Horizontal;
  EXPECT_TRUE(utils.handleNotification(n, 1));  // no outer view yet: nothing to hand to
  EXPECT_FALSE(utils.isHandingOver());
}

TEST(PhotoViewMath, ScaleOffsetAndEdges) {
  using M = platform::PhotoViewMath;
  EXPECT_EQ(M::clampScale(2.5, 1, 2), 2);
  EXPECT_EQ(M::clampScale(0.5, 1, 2), 1);
  const QSizeF view(375, 812);
  // At scale s the content overhangs the view by (s - 1) times its size, so an offset may run from
  // minus that to 0. At scale 2 this is -375 to 0 across and -812 to 0 down: 20 becomes 0 and -900
  // becomes -812. At scale 1 there is no room, and the offset is 0.
  EXPECT_EQ(M::clampOffset(QPointF(20, -900), view, 2), QPointF(0, -812));
  EXPECT_EQ(M::clampOffset(QPointF(-500, 10), view, 2), QPointF(-375, 0));
  EXPECT_EQ(M::clampOffset(QPointF(-30, -30), view, 1), QPointF(0, 0));
  // The content point under the focus stays put: doubling would carry the point at (100, 200) to
  // (200, 400), so the content shifts by (-100, -200).
  EXPECT_EQ(M::offsetForScale(QPointF(0, 0), 1, 2, QPointF(100, 200)), QPointF(-100, -200));
  // dx is the finger's travel, negative to the left. A pan needs room on the side it uncovers: at
  // scale 2, offset -375 shows the right edge and refuses -10 but takes 10. A dx of 0 has no
  // direction and is refused.
  struct Case {
    double offsetX, scale, dx;
    bool can;
  } edges[] = {
      {0, 1, -10, false},    {0, 2, -10, true},   {0, 2, 10, false},  // at the left edge it pans left only
      {-375, 2, -10, false}, {-375, 2, 10, true}, {-100, 2, 10, true}, {-100, 2, 0, false},
  };
  for (const Case& c : edges) {
    EXPECT_EQ(M::canPanHorizontally(QPointF(c.offsetX, 0), view, c.scale, c.dx), c.can)
        << c.offsetX << " " << c.scale << " " << c.dx;
  }
}

namespace {

struct Gallery {
  Gallery() {
    platform::Clock::setScale(20);
    gallery = std::make_unique<MyPhotoViewGallery>(
        [](int i, QWidget* p) { return PhotoViewGalleryPageOptions{label(QStringLiteral("图 %1").arg(i), p)}; }, 20);
    gallery->resize(375, 812);
    gallery->show();
    QCoreApplication::processEvents();
  }
  std::unique_ptr<MyPhotoViewGallery> gallery;
};

}  // namespace

TEST(MyPhotoViewGallery, OpensAtPageZeroWithFivePagesCachedAndZoomsWithinOneToTwo) {
  Gallery g;
  EXPECT_EQ(g.gallery->controller()->page(), 0.0);
  EXPECT_EQ(g.gallery->pageView()->builtPages(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  platform::PhotoView* page = g.gallery->pageAt(0);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->objectName(), QStringLiteral("0"));
  EXPECT_EQ(page->scale(), 1.0);
  // 120 is one notch of a wheel in Qt, so this is 20 notches in and later 40 out, and each run
  // ends against its limit.
  ctrlWheel(page, QPointF(100, 100), 120 * 20);
  EXPECT_EQ(page->scale(), 2.0);  // never beyond twice its size
  ctrlWheel(page, QPointF(100, 100), -120 * 40);
  EXPECT_EQ(page->scale(), 1.0);  // nor below its natural size
  EXPECT_EQ(page->offset(), QPointF(0, 0));
  // Two fingers spreading far apart also stop at twice the size.
  testing_support::Fingers fingers(page);
  fingers.press(0, QPointF(150, 400));
  fingers.press(1, QPointF(225, 400));
  fingers.moveTwo(QPointF(150, 400), QPointF(10, 400), QPointF(225, 400), QPointF(365, 400), 10);
  EXPECT_EQ(page->scale(), 2.0);
  fingers.release(1, QPointF(365, 400));
  fingers.release(0, QPointF(10, 400));
  EXPECT_EQ(g.gallery->pageView()->currentPage(), 0);
}

TEST(MyPhotoViewGallery, AZoomedPagePansToItsEdgeBeforeThePagerTurns) {
  Gallery g;
  platform::PhotoView* page = g.gallery->pageAt(0);
  ASSERT_TRUE(page);
  // Zooming about x = 0 leaves the horizontal offset at 0, so the whole 375 px of overhang lies to
  // the right for the drags below.
  ctrlWheel(page, QPointF(0, 406), 120 * 20);  // twice the size, showing its left half
  ASSERT_EQ(page->offset().x(), 0.0);
  quint64 clock = 1000;
  testing_support::drag(g.gallery.get(), {350, 400}, {50, 400}, 15, 8, clock);
  ASSERT_TRUE(settle(g.gallery->pageView()));
  EXPECT_EQ(g.gallery->pageView()->currentPage(), 0);
  EXPECT_LT(page->offset().x(), -250);
  clock += 1000;
  testing_support::drag(g.gallery.get(), {350, 400}, {50, 400}, 15, 8, clock);
  ASSERT_TRUE(settle(g.gallery->pageView()));
  EXPECT_EQ(page->offset().x(), -375.0);  // the right edge is in view
  EXPECT_EQ(g.gallery->pageView()->currentPage(), 0);
  clock += 1000;
  // The page already stands at -375, where canPanHorizontally() refuses a further pan to the left,
  // so the pager gets this drag and turns.
  testing_support::drag(g.gallery.get(), {350, 400}, {250, 400}, 10, 8, clock);
  ASSERT_TRUE(settle(g.gallery->pageView()));
  EXPECT_EQ(g.gallery->pageView()->currentPage(), 1);
}

// The home tabs' pages take a sideways drag only after 30 px, so that a slightly
// crooked tap or vertical swipe on a tab's content stays with the content.
TEST(TabBarView, ASidewaysDragMovesThePagesOnlyFromThirtyPixelsOn) {
  platform::Clock::setScale(20);
  platform::TabController tabs(3);
  platform::PageController pages;
  std::vector<QWidget*> children;
  int clicks = 0;
  for (int i = 0; i < 3; ++i) {
    auto* button = new QPushButton(QStringLiteral("tab %1").arg(i));
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    children.push_back(button);
  }
  TabBarView view(&tabs, children, &pages);
  view.resize(375, 812);
  view.show();
  pages.jumpToPage(1);
  QCoreApplication::processEvents();
  ASSERT_DOUBLE_EQ(view.pageView()->pixels(), 375.0);

  struct Case {
    int travel;  // along x, negative towards the next page
    bool pagesTakeIt;
  };
  const Case cases[] = {{-29, false}, {29, false}, {-30, true}, {30, true}};
  quint64 clock = 1000;
  for (const Case& c : cases) {
    const QPoint from(190, 400);
    testing_support::mouse(&view, QEvent::MouseButtonPress, from, clock);
    const int step = c.travel < 0 ? -1 : 1;
    // Moves one pixel at a time and stops on c.travel itself: for -29 the loop runs x from -1 to
    // -29. Leaps would cross the slop without showing at which pixel it ends. The 60 ms between
    // moves also exceeds VelocityTracker's pause, whose rule then yields no fling speed.
    for (int x = step; x != c.travel + step; x += step) {
      clock += 60;
      testing_support::mouse(&view, QEvent::MouseMove, from + QPoint(x, 0), clock);
    }
    EXPECT_DOUBLE_EQ(view.pageView()->pixels(), 375.0) << c.travel << ": the drag starts where the slop ends";
    EXPECT_EQ(view.pageView()->isScrolling(), c.pagesTakeIt) << c.travel;
    if (c.pagesTakeIt) {
      clock += 60;
      testing_support::mouse(&view, QEvent::MouseMove, from + QPoint(c.travel + step, 0), clock);
      // The first pixel past the slop moves the pages by exactly one pixel against the finger: to
      // 376 for a drag to the left, to 374 for one to the right.
      EXPECT_DOUBLE_EQ(view.pageView()->pixels(), 375.0 - step) << c.travel;
    }
    const int clicksBefore = clicks;
    clock += 60;
    testing_support::mouse(&view, QEvent::MouseButtonRelease, from + QPoint(c.travel, 0), clock);
    // Below the slop the button gets its press and release as a click; once the pages have taken
    // the drag, the click must not come through.
    EXPECT_EQ(clicks - clicksBefore, c.pagesTakeIt ? 0 : 1) << c.travel << ": the tap belongs to the page's content";
    ASSERT_TRUE(settle(view.pageView()));
    EXPECT_EQ(view.pageView()->currentPage(), 1) << c.travel;
    clock += 1000;
  }
}

// A tab's page keeps its widgets (and what the user did there) while other tabs show.
TEST(TabBarView, ATabPageLivesOnWhileOtherTabsShowAndFillsTheViewWhenBack) {
  platform::TabController tabs(3);
  platform::PageController pages;
  std::vector<QWidget*> children;
  for (int i = 0; i < 3; ++i) children.push_back(label(QStringLiteral("tab %1").arg(i), nullptr));
  QPointer<QWidget> first = children[0];
  TabBarView view(&tabs, children, &pages);
  view.resize(375, 812);
  view.show();
  QCoreApplication::processEvents();
  // Leaves tab 0 for a distant page and then for its neighbour, returning after each, since a
  // pager might keep only near pages alive.
  for (int page : {2, 0, 1, 0}) {
    pages.jumpToPage(page);
    QCoreApplication::processEvents();
    ASSERT_TRUE(first) << "tab 0 deleted while tab " << page << " showed";
  }
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->size(), QSize(375, 812));
  EXPECT_EQ(view.pageView()->pageWidget(0)->childAt(10, 10), first.data());
}
