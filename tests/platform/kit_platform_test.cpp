#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "platform/animation_controller.h"
#include "platform/blur.h"
#include "platform/clock.h"
#include "platform/easing.h"
#include "platform/page_view.h"
#include "platform/palette.h"
#include "platform/scroll_view.h"
#include "platform/simulation.h"
#include "platform/velocity_tracker.h"
#include "support/async.h"

#include <functional>
#include <map>

using namespace platform;

TEST(Easing, EndsAreExactAndCurvesAreMonotonic) {
  for (Curve c :
       {Curve::linear, Curve::easeIn, Curve::easeOut, Curve::easeInOut, Curve::fastOutSlowIn, Curve::decelerate}) {
    EXPECT_EQ(ease(c, 0), 0);
    EXPECT_EQ(ease(c, 1), 1);
    double last = 0;
    for (int i = 1; i <= 100; ++i) {
      const double v = ease(c, i / 100.0);
      EXPECT_GE(v + 1e-9, last);
      last = v;
    }
  }
  EXPECT_GT(ease(Curve::easeOut, 0.5), 0.5);
  EXPECT_LT(ease(Curve::easeIn, 0.5), 0.5);
}

TEST(Simulation, SpringsSettleOnTheirEnd) {
  for (double ratio : {0.5, 1.0, 1.5}) {
    SpringSimulation s(SpringDescription::withDampingRatio(1, 500, ratio), 0, 1, 0);
    EXPECT_NEAR(s.x(0), 0, 1e-9);
    EXPECT_NEAR(s.x(3), 1, 1e-3);
    EXPECT_TRUE(s.isDone(5));
  }
  FrictionSimulation f(3.0, 0, 900);
  EXPECT_NEAR(f.finalX(), 300, 1e-9);
  EXPECT_FALSE(f.isDone(0));
  EXPECT_TRUE(f.isDone(10));
}

TEST(VelocityTracker, SteadyMotionPausesAndCaps) {
  VelocityTracker t;
  for (int i = 0; i <= 10; ++i) t.addPosition(i * 8, QPointF(0, i * 4.0));  // 4 px per 8 ms
  EXPECT_NEAR(t.velocity().y(), 500, 1e-6);
  t.addPosition(80 + 41, QPointF(0, 44));  // a pause of more than 40 ms: no speed left
  EXPECT_EQ(t.velocity(), QPointF());
  VelocityTracker fast;
  fast.addPosition(0, {0, 0});
  fast.addPosition(1, {0, 100});
  EXPECT_EQ(fast.velocity().y(), VelocityTracker::kMaxFlingVelocity);
}

TEST(AnimationController, RunsOnClockTimeAndFlingsToTheBound) {
  Clock::setScale(100);
  AnimationController a(nullptr, 300);
  bool ended = false;
  QObject::connect(&a, &AnimationController::ended, [&] { ended = true; });
  a.fling(1.0);
  EXPECT_TRUE(a.isAnimating());
  ASSERT_TRUE(testing_support::spinUntil([&] { return ended; }));
  EXPECT_EQ(a.value(), 1.0);
  ended = false;
  a.animateTo(0.25, 300, Curve::easeOut);
  ASSERT_TRUE(testing_support::spinUntil([&] { return ended; }));
  EXPECT_EQ(a.value(), 0.25);
}

// A waiter of a controller that goes in the middle of a run ends too, rather than
// keeping its coroutine (and all it holds) for ever.
TEST(AnimationController, AWaiterEndsWhenTheControllerGoesMidRun) {
  auto a = std::make_unique<AnimationController>(nullptr, 300);
  a->fling(1.0);
  bool ended = false;
  auto wait = [](AnimationController* a, bool* ended) -> QCoro::Task<> {
    co_await a->whenDone();
    *ended = true;
  };
  QCoro::Task<> waiting = wait(a.get(), &ended);
  a.reset();
  ASSERT_TRUE(testing_support::spinUntil([&] { return ended; }));
}

// A controller goes with its owner, in the owner's destructor: the owner's slots are not
// called then (it is no longer what it was, only a QWidget), and a waiter still ends.
TEST(AnimationController, AnOwnerGoingMidRunHearsNothingAndAWaiterStillEnds) {
  struct Owner : QWidget {
    explicit Owner(int* heard) : heard(heard) {
      connect(controller, &AnimationController::ended, this, &Owner::onEnded);
    }
    void onEnded() { ++*heard; }
    int* heard;
    AnimationController* controller = new AnimationController(this, 300);
  };
  int heard = 0;
  auto* owner = new Owner(&heard);
  owner->controller->fling(1.0);
  bool ended = false;
  auto wait = [](AnimationController* a, bool* ended) -> QCoro::Task<> {
    co_await a->whenDone();
    *ended = true;
  };
  QCoro::Task<> waiting = wait(owner->controller, &ended);
  delete owner;
  ASSERT_TRUE(testing_support::spinUntil([&] { return ended; }));
  EXPECT_EQ(heard, 0);
}

TEST(PagerMath, TargetPageAndBuiltWindow) {
  struct Case {
    double page, velocity;
    int target;
  } cases[] = {{0.3, 0, 0}, {0.6, 0, 1}, {0.1, 60, 1}, {0.9, -60, 0}, {0.2, 40, 0}, {4.7, 500, 4}, {0, -500, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(PagerMath::targetPage(c.page, c.velocity, 5), c.target) << c.page << " " << c.velocity;
  // Five viewports cached on each side: page 0 builds 0..5, page 1 builds 0..6.
  EXPECT_EQ(PagerMath::builtWindow(0, 375, 375, 5 * 375, 20), std::make_pair(0, 5));
  EXPECT_EQ(PagerMath::builtWindow(375, 375, 375, 5 * 375, 20), std::make_pair(0, 6));
  EXPECT_EQ(PagerMath::builtWindow(10 * 375, 375, 375, 5 * 375, 20), std::make_pair(5, 15));
  EXPECT_EQ(PagerMath::builtWindow(0, 375, 375, 0, 20), std::make_pair(0, 0));
}

TEST(ScrollView, BuildsListItemsOnlyWithinTheCacheExtent) {
  ScrollView view;
  view.resize(375, 812);
  int built = 0;
  std::vector<std::unique_ptr<Sliver>> slivers;
  auto list = std::make_unique<ListSliver>(
      1000,
      [&](int i, QWidget* parent) {
        ++built;
        auto* l = new QLabel(QString::number(i), parent);
        l->setFixedHeight(100);
        return l;
      },
      100.0);
  ListSliver* raw = list.get();
  slivers.push_back(std::move(list));
  view.setSlivers(std::move(slivers));
  view.show();
  // 812 visible + 250 cached below: items 0..10.
  EXPECT_EQ(raw->builtIndexes().front(), 0);
  EXPECT_EQ(raw->builtIndexes().back(), 10);
  EXPECT_LT(built, 20);
  EXPECT_DOUBLE_EQ(view.maxScrollExtent(), 1000 * 100 - 812);
  view.jumpTo(50'000);
  EXPECT_EQ(raw->builtIndexes().front(), 497);  // 250 px above: from 47.5 rows up
  EXPECT_EQ(raw->builtIndexes().back(), 510);
  EXPECT_EQ(raw->itemAt(500)->geometry().top(), 0);
}

// A box whose content grows after it was laid out (a page's comments come and add
// their rows to a part of it) gets the extent it now needs, nobody asking the view:
// nothing of it is squeezed, and what follows it moves down.
TEST(ScrollView, ABoxWhoseContentGrowsIsMeasuredAgain) {
  ScrollView view;
  view.resize(375, 812);
  const auto row = [](int height, QWidget* parent) {
    auto* r = new QLabel(QStringLiteral("row"), parent);
    r->setFixedHeight(height);
    return r;
  };
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(row(50, body));
  auto* part = new QWidget(body);
  auto* rows = new QVBoxLayout(part);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  column->addWidget(part);
  auto* after = new QLabel(QStringLiteral("after"));
  after->setFixedHeight(30);
  std::vector<std::unique_ptr<Sliver>> slivers;
  slivers.push_back(std::make_unique<BoxSliver>(body));
  slivers.push_back(std::make_unique<BoxSliver>(after));
  view.setSlivers(std::move(slivers));
  view.show();
  ASSERT_TRUE(testing_support::spinUntil([&] { return body->height() == 50 && after->y() == 50; }));

  QLabel* first = row(80, part);
  QLabel* second = row(70, part);
  rows->addWidget(first);
  rows->addWidget(second);
  ASSERT_TRUE(testing_support::spinUntil([&] { return body->height() == 200; })) << body->height();
  EXPECT_EQ(first->height(), 80);
  EXPECT_EQ(second->height(), 70);
  EXPECT_EQ(after->y(), 200);
}

// A list whose item, as it is built, grows the list and so rebuilds the view (a
// reader's load tag whose next chapter is at hand): the layout that built the item
// goes on over the old pieces, and the new ones are laid out right after it.
TEST(ScrollView, PiecesReplacedFromInsideAnItemsBuildTakeOverAfterThatLayout) {
  ScrollView view;
  view.resize(375, 812);
  int count = 3;
  std::vector<int> builtCounts;
  std::function<std::unique_ptr<Sliver>()> makeList;
  makeList = [&] {
    const int n = count;
    return std::make_unique<ListSliver>(
        n,
        [&, n](int i, QWidget* parent) {
          auto* item = new QLabel(QString::number(i), parent);
          item->setFixedHeight(100);
          if (i == n - 1 && n < 9) {
            count = n + 3;
            std::vector<std::unique_ptr<Sliver>> grown;
            grown.push_back(makeList());
            view.setSlivers(std::move(grown));
            builtCounts.push_back(n);
          }
          return item;
        },
        100.0);
  };
  std::vector<std::unique_ptr<Sliver>> first;
  first.push_back(makeList());
  view.setSlivers(std::move(first));
  EXPECT_EQ(builtCounts, (std::vector<int>{3, 6}));
  ASSERT_EQ(view.slivers().size(), 1u);
  auto* list = static_cast<ListSliver*>(view.slivers().front().get());
  EXPECT_EQ(list->count(), 9);
  EXPECT_EQ(list->builtIndexes().size(), 9u);
  EXPECT_DOUBLE_EQ(view.maxScrollExtent(), 900 - 812);
  EXPECT_EQ(list->itemAt(8)->geometry().top(), 800);
}

// A list whose last row, as it is built, gives way to more rows (a reader's load tag
// whose next chapter is at hand): the rows change after the layout that built it, the
// rows before it keep the items they had, and the new ones are laid out right after.
TEST(ScrollView, RowsChangedFromInsideAnItemsBuildChangeAfterThatLayout) {
  ScrollView view;
  view.resize(375, 812);
  int count = 3;
  std::map<QString, int> builds;
  ListSliver* rows = nullptr;
  auto list = std::make_unique<ListSliver>(count, [&](int i, QWidget* parent) {
    const bool tag = i == count - 1 && count < 9;
    const QString name = tag ? QStringLiteral("tag%1").arg(i) : QString::number(i);
    ++builds[name];
    auto* item = new QLabel(name, parent);
    item->setFixedHeight(100);
    if (tag) {
      count += 2;
      rows->removeItems(i, 1);
      rows->insertItems(i, 3);
    }
    return item;
  });
  rows = list.get();
  std::vector<std::unique_ptr<Sliver>> slivers;
  slivers.push_back(std::move(list));
  view.setSlivers(std::move(slivers));
  QPointer<QWidget> first = rows->itemAt(0);
  testing_support::runPendingSteps();
  EXPECT_EQ(rows->count(), 9);
  ASSERT_EQ(rows->builtIndexes().size(), 9u);
  EXPECT_EQ(rows->itemAt(0), first.data()) << "a row before the change was built again";
  for (const auto& [name, n] : builds) EXPECT_EQ(n, 1) << name.toStdString();
  EXPECT_EQ(builds.size(), 12u) << "rows 0 to 8 and the three tags, each built once";
  for (int i = 0; i < 9; ++i) {
    auto* item = qobject_cast<QLabel*>(rows->itemAt(i));
    ASSERT_NE(item, nullptr) << i;
    EXPECT_EQ(item->text(), QString::number(i));
  }
  EXPECT_DOUBLE_EQ(view.maxScrollExtent(), 900 - 812);
  EXPECT_EQ(rows->itemAt(8)->geometry().top(), 800);
}

namespace {

// Records every size it is given.
class SizeLog : public QWidget {
 public:
  using QWidget::QWidget;
  std::vector<QSize> sizes;
  QSize sizeHint() const override { return {37, 21}; }

 protected:
  void resizeEvent(QResizeEvent* event) override { sizes.push_back(event->size()); }
};

struct TwoColumns : GridDelegate {
  GridLayout layoutFor(double width) const override {
    return GridLayout{.crossAxisCount = 2,
                      .mainAxisStride = 110,
                      .crossAxisStride = width / 2,
                      .childMainAxisExtent = 100,
                      .childCrossAxisExtent = width / 2 - 10};
  }
};

}  // namespace

// An item that laid itself out at its own size first and then at its cell's would
// do its work twice (a card lays out its texts and asks for its cover per size).
TEST(ScrollView, GridItemsAreShownOnlyOnceInTheirCellsAndHiddenOnesStayHidden) {
  ScrollView view;
  view.resize(400, 600);
  std::vector<std::unique_ptr<Sliver>> slivers;
  std::map<int, QPointer<SizeLog>> items;
  auto grid = std::make_unique<GridSliver>(
      40,
      [&](int i, QWidget* parent) {
        auto* item = new SizeLog(parent);
        if (i == 3) item->hide();  // a builder's own choice
        items[i] = item;
        return item;
      },
      std::make_shared<TwoColumns>());
  GridSliver* raw = grid.get();
  slivers.push_back(std::move(grid));
  view.setSlivers(std::move(slivers));
  view.show();
  QCoreApplication::processEvents();
  view.jumpTo(700);
  QCoreApplication::processEvents();
  ASSERT_FALSE(raw->builtIndexes().empty());
  for (int i : raw->builtIndexes()) {
    SizeLog* item = items[i];
    ASSERT_TRUE(item);
    EXPECT_EQ(item->isVisible(), i != 3) << i;
    ASSERT_FALSE(item->sizes.empty()) << i;
    EXPECT_EQ(item->sizes.front(), QSize(190, 100)) << "the first size is the cell's, item " << i;
  }
}

// A list's load tag ends its grid under the cards, across the whole width and as tall as
// it asks, not in the place of a card; once it goes, the grid ends at its cards.
TEST(ScrollView, AGridsFooterStandsUnderItsTilesAcrossTheWidth) {
  ScrollView view;
  view.resize(400, 600);
  int count = 5;  // four cards and the tag
  std::vector<std::unique_ptr<Sliver>> slivers;
  auto grid = std::make_unique<GridSliver>(
      count,
      [&](int i, QWidget* parent) -> QWidget* {
        if (i < count - 1) return new QWidget(parent);
        auto* tag = new QLabel(QStringLiteral("没有更多啦"), parent);
        tag->setObjectName(QStringLiteral("Tag"));
        tag->setMinimumHeight(48);
        return tag;
      },
      std::make_shared<TwoColumns>());
  GridSliver* raw = grid.get();
  raw->setFooter([&](int i) { return i == count - 1; });
  slivers.push_back(std::move(grid));
  view.setSlivers(std::move(slivers));
  view.show();
  QCoreApplication::processEvents();
  QWidget* tag = raw->itemAt(4);
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->geometry(), QRect(0, 2 * 110 - 10, 400, 48)) << "under the two rows, the whole width";
  EXPECT_EQ(view.maxScrollExtent(), 0) << "the grid and its tag fit the view";

  count = 4;
  raw->removeItems(4, 1);
  QCoreApplication::processEvents();
  view.resize(400, 100);
  QCoreApplication::processEvents();
  EXPECT_EQ(view.maxScrollExtent(), 2 * 110 - 10 - 100) << "the cards alone";
}

TEST(PageView, FlingTurnsToTheNextPage) {
  Clock::setScale(20);
  PageController controller;
  PageView pager(
      &controller, 10, [](int i, QWidget* p) { return new QLabel(QString::number(i), p); }, 0.0);
  pager.resize(375, 812);
  pager.show();
  EXPECT_EQ(pager.builtPages(), std::vector<int>({0}));
  auto drag = pager.drag();
  drag->update(-60);  // a short swipe to the left
  drag->end(-800);    // released fast
  drag.reset();
  ASSERT_TRUE(testing_support::spinUntil([&] { return !pager.isScrolling(); }));
  EXPECT_EQ(pager.currentPage(), 1);
  EXPECT_NEAR(pager.pixels(), 375, 0.5);
  EXPECT_EQ(controller.page(), pager.page());
}

TEST(ImageEffects, BlurKeepsFlatColourAndSpreadsEdges) {
  QImage flat(40, 40, QImage::Format_ARGB32_Premultiplied);
  flat.fill(QColor(10, 200, 30));
  const QImage blurred = gaussianBlur(flat, 5);
  EXPECT_EQ(blurred.pixelColor(20, 20), QColor(10, 200, 30));
  QImage edge(40, 1, QImage::Format_ARGB32_Premultiplied);
  edge.fill(Qt::black);
  for (int x = 20; x < 40; ++x) edge.setPixelColor(x, 0, Qt::white);
  const QImage soft = boxBlur(edge, 3);
  EXPECT_GT(soft.pixelColor(19, 0).red(), 0);
  EXPECT_LT(soft.pixelColor(20, 0).red(), 255);
}

TEST(ImageEffects, DominantColourIsTheMostCommonUsableOne) {
  QImage image(100, 100, QImage::Format_ARGB32);
  image.fill(Qt::white);  // near white is left out however common it is
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 40; ++x) image.setPixelColor(x, y, QColor(200, 40, 40));
    for (int x = 40; x < 55; ++x) image.setPixelColor(x, y, QColor(40, 40, 200));
  }
  const auto colour = dominantColor(image);
  ASSERT_TRUE(colour);
  EXPECT_GT(colour->red(), 180);
  EXPECT_LT(colour->blue(), 70);
  QImage white(10, 10, QImage::Format_ARGB32);
  white.fill(Qt::white);
  EXPECT_FALSE(dominantColor(white));
  EXPECT_FALSE(dominantColor(QImage()));
}
