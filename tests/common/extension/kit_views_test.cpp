/*
 * Exercises the sheet, pull-to-refresh list, grid, sticky header, pager and clipper in three ways:
 * pure rules called with plain numbers, list controllers fed by coroutine page loaders that the
 * test steers, and shown widgets driven by input or compared as rendered images. The loader tests
 * share a pattern: await the controller's call, check view state, load status and items, and use
 * spinUntil() where the load status may arrive later than the awaited call. Objects that views or
 * loaders refer to are declared before them, so that they are destroyed after them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroSignal>

#include <map>
#include <set>

#include "common/extension/cacheable_page_view.h"
#include "common/extension/new_pull_ordinary_refresh_widget.h"
#include "common/extension/sliding_sheet.h"
#include "common/extension/sticky_sliver_to_box_adapter.h"
#include "common/utils/tools/custom_sliver_grid_delegate.h"
#include "common/utils/tools/oval_bottom_border_clipper.h"
#include "common/widgets/scroll_out_of_bounds_listener.h"
#include "platform/animation_controller.h"
#include "platform/clock.h"
#include "platform/page_layers.h"
#include "platform/scroll_view.h"
#include "support/async.h"
#include "support/pointer_input.h"
#include "support/rendering.h"
#include "platform/scroll_controller.h"

using testing_support::drag;
using testing_support::spinUntil;

namespace {

QImage renderKitView(QWidget* w) { return testing_support::renderView(w); }

double difference(const QImage& a, const QImage& b) { return testing_support::pixelDifference(a, b); }

}  // namespace

TEST(SlidingSheetRules, ReleaseDecisions) {
  using R = SlidingSheetRules::Release;
  // vy is the finger's speed in px/s, positive downwards, and the table fixes the order of the
  // rules: a running animation or a scrolled list is left alone first, a speed of 365 or more
  // flings, and below that the nearer end wins, with 0.5 going to close.
  struct Case {
    double fraction, vy;
    bool animating, scrolling;
    R action;
  } cases[] = {
      {0.5, 0, false, false, R::close},                                         // a tie closes
      {0.51, 0, false, false, R::open},    {0.5, 364, false, false, R::close},  // below the fling speed: nearer end
      {0.4, -365, false, false, R::fling},  // a fast upward release opens a half-open sheet
      {0.9, 365, false, false, R::fling},  {0.7, 0, true, false, R::ignore},  // during an animation
      {1.0, 900, false, true, R::ignore},                                     // the gesture scrolled the list
      {1.0, 900, false, false, R::fling},
  };
  for (const Case& c : cases) {
    const auto d = SlidingSheetRules::onRelease(c.fraction, c.vy, 500, c.animating, c.scrolling);
    EXPECT_EQ(d.action, c.action) << c.fraction << " " << c.vy;
    if (d.action == R::fling) {
      // The velocity is in sheet heights per second and its sign is turned, since the fraction
      // grows as the finger goes up: -365 px/s on a 500 px sheet becomes 0.73.
      EXPECT_DOUBLE_EQ(d.flingVelocity, -c.vy / 500);
    }
  }
  EXPECT_DOUBLE_EQ(SlidingSheetRules::fractionAfterMove(1.0, 50, 500), 0.9);
  EXPECT_DOUBLE_EQ(SlidingSheetRules::fractionAfterMove(0.05, 50, 500), 0.0);
  // A fully open sheet with its list at the top decides who gets the move: upwards the list,
  // downwards the sheet. For a downward move with the list 20 px down, or with the sheet at 0.8,
  // nothing is decided and the result is empty.
  EXPECT_EQ(SlidingSheetRules::scrollingAfterMove(1.0, true, 0, -3), std::optional<bool>(true));
  EXPECT_EQ(SlidingSheetRules::scrollingAfterMove(1.0, true, 0, 3), std::optional<bool>(false));
  EXPECT_EQ(SlidingSheetRules::scrollingAfterMove(1.0, true, 20, 3), std::nullopt);  // the list scrolls back first
  EXPECT_EQ(SlidingSheetRules::scrollingAfterMove(0.8, true, 0, 3), std::nullopt);
}

TEST(SlidingSheet, ControllerWithoutSheetDoesNothing) {
  SlidingSheetController controller;
  testing_support::await(controller.open());
  testing_support::await(controller.hide());
  controller.setScrollingEnabled(false);
  EXPECT_FALSE(controller.isPanelOpen());
  {
    // The sheet is declared after its parent page and so is destroyed first, which keeps the page
    // from deleting a child that lives on the stack. Its end must also clear the controller's
    // pointer, checked right after the block.
    QWidget page;
    SlidingSheet sheet(&controller, nullptr, 300, &page);
    EXPECT_EQ(controller.sheet(), &sheet);
  }
  EXPECT_EQ(controller.sheet(), nullptr);
  testing_support::await(controller.close());  // after the sheet has gone
  EXPECT_FALSE(controller.isPanelOpen());
}

TEST(SlidingSheet, OpensByControllerAndByAFastDragAndHidesItsBar) {
  platform::Clock::setScale(20);
  QWidget page;
  page.resize(375, 812);
  SlidingSheetController controller;
  auto* bar = new QLabel(QStringLiteral("bar"));
  // The content is what every user gives: one list on the sheet's scroll controller.
  platform::ScrollView* list = nullptr;
  SlidingSheet sheet(&controller,
                     [&list](platform::ScrollController* sc, QWidget* parent) {
                       list = new platform::ScrollView(parent);
                       std::vector<std::unique_ptr<platform::Sliver>> s;
                       s.push_back(std::make_unique<platform::ListSliver>(
                           30, [](int i, QWidget* p) { return new QLabel(QString::number(i), p); }, 40.0));
                       list->setSlivers(std::move(s));
                       sc->attach(list);
                       return list;
                     },
                     500, &page, {true, true, true, bar});
  page.show();
  EXPECT_EQ(sheet.openFraction(), 0.0);
  // A closed sheet still lies over the page, so it must let clicks through, either as a whole or
  // outside its mask.
  EXPECT_TRUE(sheet.testAttribute(Qt::WA_TransparentForMouseEvents) || !sheet.mask().isEmpty());
  testing_support::await(controller.open());
  EXPECT_TRUE(controller.isPanelOpen());
  EXPECT_EQ(sheet.panel()->height(), 500);
  // Half open, a fast upward drag on the panel opens it.
  sheet.animation()->setValue(0.4);
  quint64 clock = 1000;
  // At 0.4 the panel shows 200 px, so a start 100 px above the bottom lands on it. 60 px in 48 ms
  // is 1250 px/s, well over the 365 px/s of a fling.
  drag(&page, QPoint(180, 812 - 100), QPoint(180, 812 - 160), 6, 8, clock);
  ASSERT_TRUE(spinUntil([&] { return controller.isPanelOpen(); }));
  // Open with its list scrolled down, a slow drag down first scrolls the list back to its top,
  // then moves the sheet; let go below half, it closes.
  ASSERT_TRUE(spinUntil([&] { return !list->isScrolling(); }));
  list->jumpTo(40);
  // 360 px in steps of 10: the first 40 bring the list back to its top and up to 320 move the
  // sheet, from 1.0 to about 0.36. The 60 ms between steps are meant to leave no fling speed, so
  // the nearer end decides and the sheet closes.
  drag(&page, QPoint(180, 812 - 450), QPoint(180, 812 - 90), 36, 60, clock);
  EXPECT_LE(list->pixels(), 0.0);
  ASSERT_TRUE(spinUntil([&] { return sheet.openFraction() == 0.0 && !sheet.animation()->isAnimating(); }));
  testing_support::await(controller.hide());
  EXPECT_FALSE(sheet.isSheetVisible());
  EXPECT_FALSE(bar->isVisible());
  testing_support::await(controller.show());
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(sheet.openFraction(), 0.0);
}

TEST(PullRefreshRules, LoadMoreThreshold) {
  // The distance left to the end must be under 80 px: 79 loads, 80 does not. A failed or finished
  // list does not ask again by scrolling, and content too short to scroll, with both numbers 0,
  // counts as being at its end.
  EXPECT_TRUE(PullRefreshRules::shouldLoadMore(1000, 1000 - 79, LoadStatus::idle, true));
  EXPECT_FALSE(PullRefreshRules::shouldLoadMore(1000, 1000 - 80, LoadStatus::idle, true));
  EXPECT_FALSE(PullRefreshRules::shouldLoadMore(1000, 1000, LoadStatus::failed, true));
  EXPECT_FALSE(PullRefreshRules::shouldLoadMore(1000, 1000, LoadStatus::noMore, true));
  EXPECT_FALSE(PullRefreshRules::shouldLoadMore(1000, 1000, LoadStatus::idle, false));
  EXPECT_TRUE(PullRefreshRules::shouldLoadMore(0, 0, LoadStatus::idle, true));
}

namespace {

struct FakePages {
  int pages = 3;
  int perPage = 20;
  QList<int> asked;
  std::set<int> failing;
  QVariantList page(int n) const {
    QVariantList out;
    // Past the last page the answer is an empty list rather than a failure, which is how the
    // controller learns that there is no more.
    if (n > pages) return out;
    for (int i = 0; i < perPage; ++i) out << QStringLiteral("item %1.%2").arg(n).arg(i);
    return out;
  }
};

}  // namespace

TEST(NewPullRefresherOrdinaryController, PagesFailuresAndEmptyPages) {
  platform::Clock::setScale(50);
  FakePages fake;
  NewPullListController<QVariant> c([&](int n) -> QCoro::Task<std::optional<QVariantList>> {
    fake.asked << n;
    // The exception leaves through the coroutine, so the controller meets it where it awaits the
    // loader and has to turn it into a load status.
    if (fake.failing.count(n)) throw std::runtime_error("down");
    co_return fake.page(n);
  });
  testing_support::await(c.initPullLoading());
  EXPECT_EQ(c.viewState(), ViewState::content);
  EXPECT_EQ(c.items()->list().size(), 20);
  ASSERT_TRUE(spinUntil([&] { return c.loadStatus() == LoadStatus::idle; }));
  fake.failing = {2};
  testing_support::await(c.onLoadMore());
  EXPECT_EQ(c.loadStatus(), LoadStatus::failed);
  EXPECT_EQ(c.viewState(), ViewState::content);
  fake.failing.clear();
  testing_support::await(c.onLoadMore());  // the failed page is asked again, not skipped
  EXPECT_EQ(fake.asked, (QList<int>{1, 2, 2}));
  EXPECT_EQ(c.items()->list().size(), 40);
  testing_support::await(c.onLoadMore());
  testing_support::await(c.onLoadMore());  // page 4 is empty
  ASSERT_TRUE(spinUntil([&] { return c.loadStatus() == LoadStatus::noMore; }));
  EXPECT_EQ(c.items()->list().size(), 60);
  // A refresh starts over at page 1, replaces the 60 rows by 20 and lifts the noMore status.
  testing_support::await(c.onLoadRefresh());
  EXPECT_EQ(fake.asked.back(), 1);
  EXPECT_EQ(c.items()->list().size(), 20);
  ASSERT_TRUE(spinUntil([&] { return c.loadStatus() == LoadStatus::idle; }));
}

TEST(NewPullRefresherOrdinaryController, FirstFailureShowsErrorAndEmptyPageShowsEmpty) {
  platform::Clock::setScale(50);
  bool fail = true;
  NewPullListController<QVariant> c([&](int) -> QCoro::Task<std::optional<QVariantList>> {
    if (fail) co_return std::nullopt;  // an answer without a list
    // An empty first page is a valid answer, unlike the missing list above: it gives the empty
    // face and noMore instead of error and failed.
    co_return QVariantList{};
  });
  testing_support::await(c.initPullLoading());
  EXPECT_EQ(c.viewState(), ViewState::error);
  EXPECT_EQ(c.loadStatus(), LoadStatus::failed);
  fail = false;
  testing_support::await(c.onLoadRefresh());
  EXPECT_EQ(c.viewState(), ViewState::empty);
  ASSERT_TRUE(spinUntil([&] { return c.loadStatus() == LoadStatus::noMore; }));
  // Adding a row by hand is followed by showSuccess() as for a first page, after which the view
  // has gone from empty to content and the status from noMore to idle.
  c.items()->add(QStringLiteral("a new comment"));
  c.showSuccess({QStringLiteral("a new comment")}, Refresh::first);
  EXPECT_EQ(c.viewState(), ViewState::content);
  ASSERT_TRUE(spinUntil([&] { return c.loadStatus() == LoadStatus::idle; }));
}

// A reload of page 1 that fails: with nothing shown (after a reset) the error face,
// not the loading face for ever; with cards shown they stay and only the footer fails.
TEST(NewPullRefresherOrdinaryController, AFailedReloadOfAnEmptyListShowsTheErrorFace) {
  platform::Clock::setScale(50);
  bool fail = false;
  NewPullListController<QVariant> c([&](int) -> QCoro::Task<std::optional<QVariantList>> {
    if (fail) throw std::runtime_error("down");
    co_return QVariantList{QStringLiteral("a card")};
  });
  testing_support::await(c.onLoadRefresh());
  ASSERT_EQ(c.viewState(), ViewState::content);
  fail = true;
  testing_support::await(c.onLoadRefresh());
  EXPECT_EQ(c.viewState(), ViewState::content);
  EXPECT_EQ(c.items()->list().size(), 1);
  EXPECT_EQ(c.loadStatus(), LoadStatus::failed);
  c.reset();
  ASSERT_EQ(c.viewState(), ViewState::loading);
  testing_support::await(c.onLoadRefresh());
  EXPECT_EQ(c.viewState(), ViewState::error);
  EXPECT_EQ(c.loadStatus(), LoadStatus::failed);
  fail = false;
  testing_support::await(c.onLoadRefresh());
  EXPECT_EQ(c.viewState(), ViewState::content);
}

TEST(NewPullRefresherOrdinaryController, AnswerOfAnOlderRequestIsDropped) {
  platform::Clock::setScale(50);
  NewPullItems<QVariant> gate;  // releases the first, slow answer on demand
  int calls = 0;
  NewPullListController<QVariant> c([&](int) -> QCoro::Task<std::optional<QVariantList>> {
    // The first call waits on the gate while the second answers at once, so the answers arrive in
    // the reverse order of the requests.
    if (++calls == 1) {
      co_await qCoro(&gate, &NewPullDataChangeNotifier::changed);
      co_return QVariantList{QStringLiteral("old")};  // the old filter's answer arrives last
    }
    co_return QVariantList{QStringLiteral("new")};
  });
  // A QCoro task starts running when called, not when awaited, so this request is under way before
  // reset() and the second request run.
  auto first = c.onLoadRefresh();
  c.reset();  // the filter changed
  testing_support::await(c.onLoadRefresh());
  gate.notify();
  // Waiting for the stale request to finish matters: before that, the check below would pass even
  // if its answer were about to overwrite the newer one.
  testing_support::await(std::move(first));
  EXPECT_EQ(c.items()->list(), QVariantList{QStringLiteral("new")});
}

// The paged list of `c` as labels 60 high, pulled down to refresh, loading page 1 at once, shown.
struct LabelRows : NewPullOrdinaryRefreshWidget {
  explicit LabelRows(NewPullListController<QVariant>& c)
      : NewPullOrdinaryRefreshWidget(
            &c,
            NewPullRows::list<QVariant>(
                c.items(), [](const QVariant& item, QWidget* p) { return new QLabel(item.toString(), p); }, {}, 60.0),
            true, true) {
    resize(375, 812);
    show();
  }
};

TEST(NewPullOrdinaryRefreshWidget, ShowsFacesLoadsMoreAndRefreshesByPulling) {
  platform::Clock::setScale(50);
  FakePages fake;
  NewPullListController<QVariant> c([&](int n) -> QCoro::Task<std::optional<QVariantList>> {
    fake.asked << n;
    co_return fake.page(n);
  });
  LabelRows view(c);
  ASSERT_TRUE(spinUntil([&] { return c.viewState() == ViewState::content; }));
  ASSERT_TRUE(view.scrollView());
  ASSERT_TRUE(spinUntil([&] { return c.loadStatus() == LoadStatus::idle; }));
  // Scrolling to 79 px above the end asks for page 2.
  view.scrollView()->jumpTo(view.scrollView()->maxScrollExtent() - 79);
  ASSERT_TRUE(spinUntil([&] { return fake.asked.size() == 2; }));
  EXPECT_EQ(fake.asked.back(), 2);
  ASSERT_TRUE(spinUntil([&] { return c.items()->list().size() == 40 && c.loadStatus() == LoadStatus::idle; }));
  // Pull down from the top far enough: page 1 again.
  view.scrollView()->jumpTo(0);
  quint64 clock = 5000;
  drag(&view, QPoint(180, 100), QPoint(180, 400), 20, 16, clock);
  // Size and last entry are checked together, as page 1 was also the first request and only a
  // third entry proves the refresh.
  ASSERT_TRUE(spinUntil([&] { return fake.asked.back() == 1 && fake.asked.size() == 3; }));
  ASSERT_TRUE(spinUntil([&] { return c.items()->list().size() == 20; }));
}

// An empty first page (a shelf before signing in) is pulled down like the error face: page 1 again.
TEST(NewPullOrdinaryRefreshWidget, TheEmptyAndErrorFacesArePulledDownToLoadAgain) {
  platform::Clock::setScale(50);
  for (const ViewState face : {ViewState::empty, ViewState::error}) {
    SCOPED_TRACE(int(face));
    FakePages fake;
    // With no pages, even page 1 counts as past the end and comes back empty; the error face comes
    // from the failing set instead, which throws first.
    fake.pages = 0;
    if (face == ViewState::error) fake.failing = {1};
    NewPullListController<QVariant> c([&](int n) -> QCoro::Task<std::optional<QVariantList>> {
      fake.asked << n;
      if (fake.failing.count(n)) throw std::runtime_error("down");
      co_return fake.page(n);
    });
    LabelRows view(c);
    ASSERT_TRUE(spinUntil([&] { return c.viewState() == face; }));
    fake.pages = 1;
    fake.failing.clear();
    quint64 clock = 5000;
    drag(&view, QPoint(180, 100), QPoint(180, 400), 20, 16, clock);
    ASSERT_TRUE(spinUntil([&] { return c.viewState() == ViewState::content; }));
    EXPECT_EQ(fake.asked, QList<int>({1, 1}));
    EXPECT_EQ(c.items()->list().size(), 20);
  }
}

namespace {

struct Book {
  QString title;
};

// The row widget of each book, and how often each title's row was made.
struct BookRows {
  std::map<QString, int> made;
  QList<std::pair<QString, int>> clicked;
  NewPullRows::Row<Book> row() {
    // Captures this, so the BookRows must outlive the view that holds the function.
    return [this](const Book& b, QWidget* parent) {
      ++made[b.title];
      auto* label = new QLabel(b.title, parent);
      label->setObjectName(b.title);
      return label;
    };
  }
  NewPullRows::Click<Book> click() {
    return [this](const Book& b, int row) { clicked.append({b.title, row}); };
  }
};

QList<Book> bookPage(int n, int size) {
  QList<Book> out;
  for (int i = 0; i < size; ++i) out.append({QStringLiteral("book %1.%2").arg(n).arg(i)});
  return out;
}

}  // namespace

TEST(NewPullListController, PagesArriveAsRangedChanges) {
  platform::Clock::setScale(50);
  NewPullListController<Book> c([](int n) -> QCoro::Task<std::optional<QList<Book>>> { co_return bookPage(n, 5); });
  QSignalSpy resets(c.items(), &NewPullDataChangeNotifier::rowsReset);
  QSignalSpy inserts(c.items(), &NewPullDataChangeNotifier::rowsInserted);
  testing_support::await(c.initPullLoading());
  testing_support::await(c.onLoadMore());
  testing_support::await(c.onLoadMore());
  EXPECT_EQ(resets.size(), 1);
  ASSERT_EQ(inserts.size(), 2);
  // The arguments are the first new row and the number of rows: page 2 starts at 5, page 3 at 10.
  EXPECT_EQ(inserts[0], (QVariantList{5, 5}));
  EXPECT_EQ(inserts[1], (QVariantList{10, 5}));
  EXPECT_EQ(c.items()->at(12).title, QStringLiteral("book 3.2"));
  testing_support::await(c.onLoadRefresh());  // a new first page replaces the rows
  EXPECT_EQ(resets.size(), 2);
  EXPECT_EQ(c.items()->size(), 5);
}

TEST(NewPullOrdinaryRefreshWidget, RangedChangesRemakeOnlyTheirRows) {
  platform::Clock::setScale(50);
  NewPullListController<Book> c([](int n) -> QCoro::Task<std::optional<QList<Book>>> { co_return bookPage(n, 8); });
  BookRows rows;
  NewPullOrdinaryRefreshWidget view(&c, NewPullRows::list<Book>(c.items(), rows.row(), rows.click(), 60.0), false,
                                    true);
  view.resize(375, 300);
  view.show();
  ASSERT_TRUE(spinUntil([&] { return c.viewState() == ViewState::content && view.scrollView(); }));
  auto* list = dynamic_cast<platform::LazySliver*>(view.scrollView()->slivers().front().get());
  ASSERT_NE(list, nullptr);
  // Only five rows of 60 px fit into 300 px, yet all eight must exist before the next page is
  // loaded, or a row made late would blur what that page causes.
  ASSERT_TRUE(spinUntil([&] { return list->itemAt(7) != nullptr; }));
  QPointer<QWidget> first = list->itemAt(0);

  // A further page: its rows are added, those shown stay the same widgets.
  testing_support::await(c.onLoadMore());
  ASSERT_TRUE(spinUntil([&] { return list->count() == 16 && list->itemAt(8) != nullptr; }));
  EXPECT_EQ(list->itemAt(0), first.data());
  for (const auto& [title, count] : rows.made) EXPECT_EQ(count, 1) << title.toStdString();

  struct Step {
    const char* what;
    std::function<void()> change;
    int firstAt;     // where the first book's widget is afterwards
    QString rowTwo;  // the text of row 2 afterwards
  };
  // Each step works on the rows the one before left. Rows 0 to 2 go from 1.0, 1.1, 1.2 to 1.0,
  // 1.1, changed; then new, 1.0, 1.1; then new, 1.0, 1.1!; and after the removal 1.0, 1.1!,
  // changed.
  const Step steps[] = {
      {"replace", [&] { c.items()->replace(2, {QStringLiteral("changed")}); }, 0, QStringLiteral("changed")},
      {"insert", [&] { c.items()->insert(0, {{QStringLiteral("new")}}); }, 1, QStringLiteral("book 1.1")},
      {"update", [&] { c.items()->update(2, [](Book& b) { b.title += QStringLiteral("!"); }); }, 1,
       QStringLiteral("book 1.1!")},
      {"remove", [&] { c.items()->removeAt(0); }, 0, QStringLiteral("changed")},
  };
  for (const Step& step : steps) {
    step.change();
    ASSERT_TRUE(spinUntil([&] {
      auto* two = qobject_cast<QLabel*>(list->itemAt(2));
      return list->count() == c.items()->size() && two && two->text() == step.rowTwo;
    })) << step.what;
    EXPECT_EQ(list->indexOf(first), step.firstAt) << step.what;  // never made again, only moved
  }

  // A click reaches the action with the item the row shows now.
  ASSERT_TRUE(first);
  QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(10, 10));
  ASSERT_EQ(rows.clicked.size(), 1);
  EXPECT_EQ(rows.clicked[0], std::make_pair(QStringLiteral("book 1.0"), 0));

  // A new first page starts again from the top with new rows.
  view.scrollView()->jumpTo(100);
  testing_support::await(c.onLoadRefresh());
  ASSERT_TRUE(spinUntil([&] { return list->count() == 8 && list->itemAt(0) != nullptr; }));
  EXPECT_EQ(view.scrollView()->pixels(), 0);
  // The same title was made once at the start and once by the refresh; the steps in between added
  // none.
  EXPECT_EQ(rows.made[QStringLiteral("book 1.0")], 2);
}

TEST(CustomSliverGridDelegate, ColumnsAndTiles) {
  EXPECT_EQ(CustomSliverGridDelegate::columnsFor(399, 200), 2);
  EXPECT_EQ(CustomSliverGridDelegate::columnsFor(600, 200), 3);
  EXPECT_EQ(CustomSliverGridDelegate::columnsFor(1000, 200), 5);
  EXPECT_EQ(CustomSliverGridDelegate::columnsFor(400, 80), 5);
  // 620 px less two gaps of 10 leaves 600 for 3 tiles of 200. Their height is 200 / 0.7, about
  // 285.714, and the stride adds one gap of 10.
  const auto grid = CustomSliverGridDelegate(600, 10, 10, 0.7, 200).layoutFor(620);
  EXPECT_EQ(grid.crossAxisCount, 3);
  EXPECT_DOUBLE_EQ(grid.childCrossAxisExtent, 200);
  EXPECT_NEAR(grid.childMainAxisExtent, 285.714, 1e-3);
  EXPECT_NEAR(grid.mainAxisStride, 295.714, 1e-3);
  // Two gaps need 20 px; of 15 nothing is left, and the tile width stops at 0 rather than turn
  // negative.
  EXPECT_DOUBLE_EQ(CustomSliverGridDelegate(600, 10, 10, 0.7, 200).layoutFor(15).childCrossAxisExtent, 0);
  // Five columns have four gaps of 15, so each tile is (400 - 60) / 5 = 68 wide and 68 / 1.6 =
  // 42.5 high.
  const auto chapters = CustomSliverGridDelegate(400, 15, 15, 1.6, 80).layoutFor(400);
  EXPECT_EQ(chapters.crossAxisCount, 5);
  EXPECT_NEAR(chapters.childCrossAxisExtent / chapters.childMainAxisExtent, 1.6, 1e-9);
}

TEST(OvalBottomBorderClipper, BottomBowsFortyPixelsDown) {
  const QPainterPath path = OvalBottomBorderClipper::getClip(QSizeF(400, 270));
  // The middle of the bottom edge reaches almost to 270, while at the sides the shape ends higher
  // up: at x = 2 the point at 225 is inside and the one at 250 is not.
  EXPECT_TRUE(path.contains(QPointF(200, 268)));
  EXPECT_FALSE(path.contains(QPointF(2, 250)));
  EXPECT_TRUE(path.contains(QPointF(2, 225)));
  EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 400, 270));
}

TEST(StickySliverToBoxAdapter, PinsUnderTheAppBarAndHandsOver) {
  // All four results fit 46 minus the first number plus the second, held at 0 from below: 46 - 60
  // + 24 = 10, and 46 - 200 gives 0.
  EXPECT_EQ(StickySliverToBoxAdapter::paintOriginFor(0, 0), 46);
  EXPECT_EQ(StickySliverToBoxAdapter::paintOriginFor(30, 0), 16);
  EXPECT_EQ(StickySliverToBoxAdapter::paintOriginFor(200, 0), 0);
  EXPECT_EQ(StickySliverToBoxAdapter::paintOriginFor(60, 24), 10);
  platform::ScrollView view;
  view.resize(375, 812);
  const auto header = [](const QString& text) {
    auto* l = new QLabel(text);
    l->setFixedHeight(40);
    return l;
  };
  const auto gap = [] {
    auto* w = new QWidget;
    w->setFixedHeight(600);
    return w;
  };
  QWidget* first = header(QStringLiteral("A"));
  QWidget* second = header(QStringLiteral("B"));
  std::vector<std::unique_ptr<platform::Sliver>> s;
  s.push_back(std::make_unique<platform::BoxSliver>(gap()));
  s.push_back(std::make_unique<StickySliverToBoxAdapter>(first));
  s.push_back(std::make_unique<platform::BoxSliver>(gap()));
  s.push_back(std::make_unique<StickySliverToBoxAdapter>(second));
  s.push_back(std::make_unique<platform::BoxSliver>(gap()));
  // The second gap at the end is needed for scrolling far enough: the content is 2480 px high and
  // scrolls to 2480 - 812 = 1668. Without it the limit would be 1068, short of the 1174 used
  // below.
  s.push_back(std::make_unique<platform::BoxSliver>(gap()));
  view.setSlivers(std::move(s));
  view.show();
  view.jumpTo(800);  // A scrolled past its place: pinned at 46
  EXPECT_EQ(first->y(), 46);
  // B begins at 1240, so at offset 1174 it stands at y = 66. A is 40 high and has to end where B
  // begins, which puts it at 26.
  view.jumpTo(600 + 40 + 600 - 46 - 20);  // B arrives 20 px into A's place: A moves up by 20
  EXPECT_EQ(second->y(), 66);
  EXPECT_EQ(first->y(), 26);
  view.jumpTo(2000);
  EXPECT_EQ(second->y(), 46);
}

// A pinned header lies over the items scrolling beneath it, items made later included,
// and under what the view's owner lays over the view in a higher layer.
TEST(StickySliverToBoxAdapter, LiesOverTheItemsBeneathAndUnderAHigherLayerOfItsView) {
  platform::ScrollView view;
  view.resize(375, 812);
  auto* header = new QLabel(QStringLiteral("header"));
  header->setFixedHeight(40);
  std::vector<std::unique_ptr<platform::Sliver>> s;
  s.push_back(std::make_unique<StickySliverToBoxAdapter>(header));
  s.push_back(std::make_unique<platform::ListSliver>(
      300, [](int i, QWidget* parent) { return new QLabel(QString::number(i), parent); }, 60.0));
  view.setSlivers(std::move(s));
  auto* sheet = new QLabel(QStringLiteral("sheet"), &view);
  // Only 100 px wide, so the header can be probed twice: at x = 50 the sheet is on top, at x = 200
  // the header.
  sheet->setGeometry(0, 0, 100, 812);
  platform::PageLayers::place(sheet, platform::PageLayer::sheet);
  view.show();
  // Qt stacks a newer sibling above older ones, so each jump to rows not yet made could bury the
  // header; the last one also goes back upwards.
  for (const double offset : {300.0, 3000.0, 9000.0, 600.0}) {
    SCOPED_TRACE(offset);
    view.jumpTo(offset);
    view.layoutNow();
    ASSERT_GT(header->y(), 0) << "pinned, with items beneath it";
    EXPECT_EQ(view.childAt(QPoint(200, header->y() + 20)), header);
    EXPECT_EQ(view.childAt(QPoint(50, header->y() + 20)), sheet);
  }
}

TEST(CacheablePageView, KeepsFivePagesBuiltOnEachSideAndRendersSteadily) {
  platform::PageController controller;
  CacheablePageView* pager = CacheablePageView::builder(
      &controller,
      [](int i, QWidget* p) {
        auto* l = new QLabel(QStringLiteral("page %1").arg(i), p);
        l->setAlignment(Qt::AlignCenter);
        return l;
      },
      20);
  std::unique_ptr<QWidget> owner(pager);
  pager->resize(375, 812);
  pager->show();
  EXPECT_EQ(pager->builtPages(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  pager->jumpToPage(1);
  EXPECT_EQ(pager->builtPages().back(), 6);
  // Two renderings at the same size agree: no flicker, no empty frame.
  QTemporaryDir dir;
  const QImage a = renderKitView(pager), b = renderKitView(pager);
  ASSERT_TRUE(a.save(dir.filePath(QStringLiteral("pager.png"))));
  EXPECT_LT(difference(QImage(dir.filePath(QStringLiteral("pager.png"))), b), 0.001);
  // The images have two pixels for each one of the view, so this is the middle of the 750 by 1624
  // picture, where the page's text is centred.
  EXPECT_NE(a.pixelColor(375, 812), QColor(Qt::transparent));
}

TEST(ScrollOutOfBoundsListener, ProgressPullOnceAndCollapse) {
  // The state is carried from call to call, so the updates below must keep their order.
  ScrollOutOfBoundsListener::State state;
  auto e = ScrollOutOfBoundsListener::onUpdate(state, 1050, 1000, 5, 45, 260);
  EXPECT_NEAR(state.progress, 1 - 50.0 / 60, 1e-9);
  EXPECT_EQ(e.expandedChanged, std::optional<bool>(true));
  EXPECT_FALSE(e.pull);
  // The pull is reported when the delta turns negative while still 48 px past the limit, not while
  // the offset is growing.
  e = ScrollOutOfBoundsListener::onUpdate(state, 1048, 1000, -2, 45, 260);  // springing back
  EXPECT_TRUE(e.pull);
  e = ScrollOutOfBoundsListener::onUpdate(state, 1046, 1000, -2, 45, 260);
  EXPECT_FALSE(e.pull) << "once per gesture";
  ScrollOutOfBoundsListener::onUpdate(state, 990, 1000, -56, 45, 260);
  EXPECT_EQ(state.progress, 1.0);
  e = ScrollOutOfBoundsListener::onUpdate(state, 100, 1000, -890, 45, 260);
  EXPECT_EQ(e.expandedChanged, std::optional<bool>(false));
}

TEST(SlidingSheet, RendersTheSameTwice) {
  QWidget page;
  page.resize(375, 812);
  // Gives the page a background of its own, which the pixel checks below need for the backdrop and
  // shadow to darken.
  page.setAutoFillBackground(true);
  SlidingSheetController controller;
  SlidingSheet sheet(
      &controller, [](platform::ScrollController*, QWidget* p) { return new QLabel(QStringLiteral("章节"), p); }, 500,
      &page);
  page.show();
  sheet.animation()->setValue(0.6);
  QTemporaryDir dir;
  const QImage a = renderKitView(&page);
  ASSERT_TRUE(a.save(dir.filePath(QStringLiteral("sheet.png"))));
  const QImage b = renderKitView(&page);
  EXPECT_LT(difference(QImage(dir.filePath(QStringLiteral("sheet.png"))), b), 0.001);
  // The backdrop darkens the page above the sheet; the sheet's surface is white to its
  // edges, its top corners rounded, and a shadow darkens the page just above it.
  EXPECT_LT(a.pixelColor(100, 100).lightness(), 200);
  EXPECT_EQ(a.pixelColor(375, 2 * 812 - 20), QColor(Qt::white));
  // At 0.6 the 500 px sheet shows 300 px, so its top is 512 px down the page, row 1024 in the
  // doubled image. At x = 1 the rounded corner still lets the backdrop through just below the top,
  // while 40 rows lower the surface reaches the edge.
  const int top = 2 * (812 - 300);
  EXPECT_EQ(a.pixelColor(1, top + 40), QColor(Qt::white));
  EXPECT_EQ(a.pixelColor(375, top + 2), QColor(Qt::white));
  EXPECT_LT(a.pixelColor(1, top + 1).lightness(), 200);
  EXPECT_LT(a.pixelColor(375, top - 2).lightness(), a.pixelColor(375, top - 40).lightness());
}
