// The gesture rules, turns, jumps and page cache of the page-turn engine, run
// without a window: pointer events go straight to the state and the turn
// animation is stepped by hand.

#include <gtest/gtest.h>

#include <QVariantAnimation>

#include <vector>

#include "common/utils/turn/base/book_fx_state.h"

#include "common/utils/turn/base/cover_book_way.h"
#include "common/utils/turn/base/cover_position.h"
#include "common/utils/turn/base/imitate_book_way.h"
#include "common/utils/turn/base/imitate_position.h"
#include "common/utils/turn/base/turn_controller.h"
#include "platform/clock.h"
#include "support/page_size.h"
#include "turn_test_pages.h"

namespace {

using testing_support::H;
using testing_support::W;

// The way gets the page size that the gesture zones are measured against, so a resize test only
// has to pass another size.
std::unique_ptr<TurnWay> makeWay(TurnWay::Kind kind, TurnController* controller, QSizeF size = QSizeF(W, H)) {
  if (kind == TurnWay::Kind::curl) return std::make_unique<ImitateBookWay>(size, controller);
  return std::make_unique<CoverBookWay>(size, controller);
}

// Bundles a page-turn state with all it depends on and records its callbacks. Tests feed it
// pointer events, move its animation by hand with step or finish, and then read the index, the
// recorded calls and the cached pages. The callbacks capture this object, so it must stay where it
// was built.
class Engine {
 public:
  Engine(TurnWay::Kind kind, int index, int total) {
    // The total and the index are set before the state exists, because the state builds its first
    // pages during construction around that index.
    controller.setTotal(total);
    controller.setIndex(index);
    state = std::make_unique<BookFxState>(
        &controller, makeWay(kind, &controller), &pages,
        BookFxState::Callbacks{[this](int i) { pageChanged.push_back(i); }, [this](bool b) { panel.push_back(b); }},
        &parent);
  }

  void gesture(QPointF down, const std::vector<QPointF>& moves, QPointF up) {
    state->onPointerDown(down);
    for (QPointF m : moves) state->onPointerMove(m);
    state->onPointerUp(up);
  }
  void tap(QPointF at) { gesture(at, {}, at); }

  bool animating() const { return state->animation()->state() == QAbstractAnimation::Running; }
  // Takes a fraction of the duration, cut to whole milliseconds. At 1 the animation reaches its
  // end and stops within this call, so the turn completes without an event loop.
  void step(double t) { state->animation()->setCurrentTime(int(state->animation()->duration() * t)); }
  // Does nothing when no turn is running, so gestures that turn a page and gestures that do not
  // can share the same test body.
  void finish() {
    if (animating()) step(1);
  }

  std::vector<int> built() const {
    std::vector<int> keys;
    // The tests compare these keys with ascending lists, so they rely on the cache going through
    // its pages in index order.
    for (const auto& [index, view] : state->cache().pages()) keys.push_back(index);
    return keys;
  }

  QWidget parent;
  TurnController controller;
  turn_test::ColourPages pages;
  std::vector<int> pageChanged;
  std::vector<bool> panel;
  // Declared last and so destroyed first, while the controller, pages and parent it points to are
  // still alive.
  std::unique_ptr<BookFxState> state;
};

class BookFxStateTest : public ::testing::TestWithParam<TurnWay::Kind> {};

// One gesture with its expected outcome once any turn has finished. An empty pageChanged means no
// turn was started; a turn that falls back to its page still reports that page, as in the rows
// that end on 3 with {3}.
struct GestureCase {
  const char* name;
  int index;
  int total;
  QPointF down;
  std::vector<QPointF> moves;
  QPointF up;
  int endIndex;
  std::vector<int> pageChanged;
  // Empty means the panel was left alone, false that it was told to hide, and true that it was
  // told to toggle.
  std::vector<bool> panel;
};

// Thirds of the width 375 end at 125 and 250; edge zones are x < 10 and x > 365.
const GestureCase kGestures[] = {
    {"tap in the right third turns forward", 3, 10, {300, 400}, {}, {300, 400}, 4, {4}, {false}},
    {"tap in the left third turns back", 3, 10, {50, 400}, {}, {50, 400}, 2, {2}, {false}},
    {"tap in the middle third toggles the panel", 3, 10, {187, 400}, {}, {187, 400}, 3, {}, {true}},
    {"tap on the last item does not turn", 9, 10, {300, 400}, {}, {300, 400}, 9, {}, {false}},
    {"tap back on page 0 only hides the panel", 0, 10, {50, 400}, {}, {50, 400}, 0, {}, {false}},
    {"tap 5 from the left edge does nothing", 3, 10, {5, 400}, {}, {5, 400}, 3, {}, {}},
    {"tap 5 from the right edge does nothing", 3, 10, {370, 400}, {}, {370, 400}, 3, {}, {}},
    {"tap at 10 from the left edge turns back", 3, 10, {10, 400}, {}, {10, 400}, 2, {2}, {false}},
    {"tap at 10 from the right edge turns forward", 3, 10, {365, 400}, {}, {365, 400}, 4, {4}, {false}},
    {"drag below the threshold is a tap", 3, 10, {300, 400}, {{291, 400}, {309, 420}}, {291, 400}, 4, {4}, {false}},
    {"drag from an edge zone does nothing", 3, 10, {372, 400}, {{200, 400}}, {200, 400}, 3, {}, {}},
    {"drag left turns forward", 3, 10, {300, 100}, {{250, 100}, {150, 120}}, {150, 120}, 4, {4}, {false}},
    {"drag right turns back", 3, 10, {100, 100}, {{200, 100}, {260, 110}}, {260, 110}, 2, {2}, {false}},
    {"drag left from the middle third turns forward", 3, 10, {187, 400}, {{120, 400}}, {120, 400}, 4, {4}, {false}},
    {"drag right on page 0 moves nothing and toggles the panel",
     0,
     10,
     {100, 400},
     {{250, 400}},
     {250, 400},
     0,
     {},
     {true}},
    {"drag left on the last item moves nothing", 9, 10, {300, 400}, {{150, 400}}, {150, 400}, 9, {}, {false}},
    {"drag left then back right returns the page",
     3,
     10,
     {300, 100},
     {{200, 100}, {320, 100}},
     {320, 100},
     3,
     {3},
     {false}},
    {"drag right then back left returns the page",
     3,
     10,
     {100, 100},
     {{200, 100}, {50, 100}},
     {50, 100},
     3,
     {3},
     {false}},
    {"moves outside the page are ignored", 3, 10, {300, 400}, {{-5, 400}, {200, 900}}, {200, 400}, 4, {4}, {false}},
};

// Only sideways travel counts towards a drag: from x 300 the moves to 291 and 309 are 9 px each,
// and the 20 px downwards change nothing, so it stays a tap. The row with moves outside the page
// is released at x 200, in the middle third, and still turns forward from its start at 300.
TEST_P(BookFxStateTest, GestureRules) {
  for (const GestureCase& row : kGestures) {
    SCOPED_TRACE(row.name);
    // A new engine for each row, since a finished turn changes the index and the recorded calls.
    Engine engine(GetParam(), row.index, row.total);
    engine.gesture(row.down, row.moves, row.up);
    engine.finish();
    EXPECT_EQ(engine.controller.index(), row.endIndex);
    EXPECT_TRUE(engine.controller.idle());
    EXPECT_TRUE(engine.state->atRest());
    EXPECT_EQ(engine.pageChanged, row.pageChanged);
    EXPECT_EQ(engine.panel, row.panel);
    // The direction is cleared after each outcome, so the next gesture does not start with the
    // last one's.
    EXPECT_EQ(engine.state->direction(), 0);
  }
}

// A drag from the right third near the top or bottom moves the touch point with the finger. From
// the middle band, or from the left third at any tested height, only x follows and y is held at
// the bottom edge: (200, 450) becomes (200, H - 1).
TEST_P(BookFxStateTest, TouchPointFollowsTheFingerOnlyFromTheUpperAndLowerBands) {
  const struct {
    const char* name;
    QPointF down;
    QPointF move;
    QPointF touch;
  } rows[] = {
      {"upper band", {300, 100}, {200, 150}, {200, 150}},
      {"lower band", {300, 700}, {200, 650}, {200, 650}},
      {"middle band pulls the bottom edge", {300, 400}, {200, 450}, {200, H - 1}},
      {"left third pulls the bottom edge", {100, 100}, {80, 150}, {80, H - 1}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Engine engine(GetParam(), 3, 10);
    engine.state->onPointerDown(row.down);
    engine.state->onPointerMove(row.move);
    EXPECT_EQ(engine.state->currentA(), row.touch);
    EXPECT_FALSE(engine.controller.idle());
    EXPECT_EQ(engine.state->position().point(), row.touch);
  }
}

// The threshold is 10 px: 300 to 291 is 9 and leaves the page idle, 290 is 10 and starts the turn.
// After that even 305, only 5 px from the start, moves the touch point.
TEST_P(BookFxStateTest, DragThresholdCountsOnlyBeforeTheTurnStarts) {
  Engine engine(GetParam(), 3, 10);
  engine.state->onPointerDown(QPointF(300, 100));
  engine.state->onPointerMove(QPointF(291, 100));
  EXPECT_TRUE(engine.controller.idle());
  engine.state->onPointerMove(QPointF(290, 100));
  EXPECT_FALSE(engine.controller.idle());
  // Once moving, small steps near the down point still count.
  engine.state->onPointerMove(QPointF(305, 100));
  EXPECT_EQ(engine.state->direction(), -1);
  EXPECT_EQ(engine.state->currentA(), QPointF(305, 100));
}

TEST_P(BookFxStateTest, BackwardDragMakesThePreviousPageTheMovingOne) {
  Engine engine(GetParam(), 3, 10);
  engine.state->onPointerDown(QPointF(100, 100));
  engine.state->onPointerMove(QPointF(150, 100));
  // Dragging back lowers the index from 3 to 2 during the move, before the finger is lifted. Code
  // that reads the index in the middle of a drag sees the previous page, although the callback has
  // not reported it.
  EXPECT_EQ(engine.controller.index(), 2);
  EXPECT_FALSE(engine.controller.idle());
  EXPECT_TRUE(engine.controller.ifUnderWay());
  EXPECT_TRUE(engine.pageChanged.empty());  // told only when the turn starts
}

TEST_P(BookFxStateTest, NoGestureWhileTheTurnAnimatesOrWhileDisabled) {
  Engine engine(GetParam(), 3, 10);
  engine.tap(QPointF(300, 400));
  ASSERT_TRUE(engine.animating());
  EXPECT_TRUE(engine.state->busy());
  engine.step(0.5);
  // A tap, a drag and a middle tap all arrive in the middle of the turn. They are dropped, not
  // queued: after the turn the index is 4 and each callback has run once.
  engine.tap(QPointF(300, 400));
  engine.gesture(QPointF(100, 100), {QPointF(200, 100)}, QPointF(200, 100));
  engine.tap(QPointF(187, 400));
  engine.finish();
  EXPECT_EQ(engine.controller.index(), 4);
  EXPECT_EQ(engine.pageChanged, std::vector<int>{4});
  EXPECT_EQ(engine.panel, std::vector<bool>{false});

  engine.controller.disable();
  // Busy covers both reasons to refuse gestures, a running animation and a disabled controller.
  EXPECT_TRUE(engine.state->busy());
  engine.tap(QPointF(300, 400));
  engine.tap(QPointF(187, 400));
  engine.gesture(QPointF(300, 100), {QPointF(100, 100)}, QPointF(100, 100));
  EXPECT_EQ(engine.controller.index(), 4);
  EXPECT_TRUE(engine.controller.idle());
  EXPECT_EQ(engine.panel.size(), 1u);

  engine.controller.enable();
  // Nothing attempted while disabled is replayed: this one tap moves the index from 4 to 5.
  engine.tap(QPointF(300, 400));
  engine.finish();
  EXPECT_EQ(engine.controller.index(), 5);
}

TEST_P(BookFxStateTest, TurnLastsItsDurationAndEndsAtRest) {
  Engine engine(GetParam(), 3, 10);
  EXPECT_EQ(engine.state->animation()->duration(), BookFxState::kTurnMs);
  engine.tap(QPointF(300, 400));
  EXPECT_FALSE(engine.controller.idle());
  engine.step(0.99);
  EXPECT_TRUE(engine.animating());
  // A forward turn keeps the old index until the animation ends, unlike a backward one, which
  // changes it at the start.
  EXPECT_EQ(engine.controller.index(), 3);  // moves on only when the turn completes
  engine.step(1);
  EXPECT_FALSE(engine.animating());
  EXPECT_EQ(engine.controller.index(), 4);
  // At rest the touch point sits in the bottom right corner of the page, for both ways of turning.
  EXPECT_EQ(engine.state->position().point(), QPointF(W, H));
}

TEST(BookFxStateClockTest, TurnDurationFollowsTheClock) {
  // The scale is set before the turn starts, since the duration is in real milliseconds and has to
  // be shortened to match the faster clock.
  platform::Clock::setScale(100);
  Engine engine(TurnWay::Kind::cover, 3, 10);
  engine.tap(QPointF(300, 400));
  EXPECT_EQ(engine.state->animation()->duration(), 5);
  engine.finish();
}

TEST_P(BookFxStateTest, Jumps) {
  Engine engine(GetParam(), 3, 10);
  engine.controller.jumpTo(6);
  EXPECT_EQ(engine.controller.index(), 6);
  // With ten items the valid targets are 0 to 9.
  engine.controller.jumpTo(10);  // beyond the last item
  EXPECT_EQ(engine.controller.index(), 6);
  engine.controller.jumpTo(-1);
  EXPECT_EQ(engine.controller.index(), 6);
  // A target past the end is remembered although the index did not move, while a negative one is
  // not stored, so the 10 survives the jump to -1.
  EXPECT_EQ(engine.controller.targetIndex(), 10);
  EXPECT_TRUE(engine.pageChanged.empty());

  engine.tap(QPointF(300, 400));
  engine.controller.jumpTo(1);  // while the turn animates: ignored
  EXPECT_EQ(engine.controller.index(), 6);
  engine.finish();
  EXPECT_EQ(engine.controller.index(), 7);

  engine.controller.disable();
  engine.controller.jumpTo(2);
  EXPECT_EQ(engine.controller.index(), 7);
  engine.controller.enable();
  engine.controller.jumpTo(2);
  EXPECT_EQ(engine.controller.index(), 2);
  // Of all the moves here only the finished turn was reported; jumps change the index without
  // calling back.
  EXPECT_EQ(engine.pageChanged, std::vector<int>{7});
}

// The window starts two pages before the current one, but not below 0, and holds up to five. Index
// 1 therefore starts at 0 and still gets five pages, while index 8 starts at 6 and is cut off by
// the total, leaving four.
TEST_P(BookFxStateTest, PageCacheKeepsFivePagesAroundTheCurrentOne) {
  const struct {
    int index;
    int total;
    std::vector<int> built;
  } rows[] = {
      {0, 10, {0, 1, 2, 3, 4}},
      {1, 10, {0, 1, 2, 3, 4}},
      {5, 10, {3, 4, 5, 6, 7}},
      {8, 10, {6, 7, 8, 9}},
      {9, 10, {7, 8, 9}},
      {1, 3, {0, 1, 2}},
      {0, 1, {0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.index);
    Engine engine(GetParam(), row.index, row.total);
    EXPECT_EQ(engine.built(), row.built);
  }

  Engine engine(GetParam(), 5, 10);
  // The window goes from 3..7 to 0..4. The overlap, 3 and 4, must keep its widgets, so no page has
  // been built more than once.
  engine.controller.jumpTo(0);
  EXPECT_EQ(engine.built(), (std::vector<int>{0, 1, 2, 3, 4}));
  for (int i : {0, 1, 2, 3, 4}) EXPECT_EQ(engine.pages.builds[i], 1) << i;  // 3 and 4 were kept
  EXPECT_EQ(engine.state->cache().getWidget(0)->objectName(), QStringLiteral("0"));
  // Page 7 has left the window and -1 and 10 are no items at all; each gives null, and asking does
  // not build a page.
  EXPECT_EQ(engine.state->cache().getWidget(7), nullptr);
  EXPECT_EQ(engine.state->cache().getWidget(-1), nullptr);
  EXPECT_EQ(engine.state->cache().getWidget(10), nullptr);
}

TEST_P(BookFxStateTest, NothingIsBuiltPastTheItems) {
  // With no items even index 0 has no page, so neither construction nor a drag may ask for one.
  Engine engine(GetParam(), 0, 0);
  EXPECT_TRUE(engine.built().empty());
  engine.gesture(QPointF(300, 100), {QPointF(100, 100)}, QPointF(100, 100));
  engine.finish();
  EXPECT_EQ(engine.controller.index(), 0);
  EXPECT_TRUE(engine.controller.idle());
}

// The reader appends or drops chapters while a page is being dragged.
TEST_P(BookFxStateTest, DragEndsAtRestWhenTheNextPageHasGone) {
  Engine engine(GetParam(), 3, 10);
  engine.state->onPointerDown(QPointF(300, 100));
  engine.state->onPointerMove(QPointF(200, 100));
  // The drag began with page 4 as its target. A total of 4 makes page 3 the last, so the release
  // has to check again instead of trusting what was true when the drag started.
  engine.controller.setTotal(4);
  engine.state->onPointerUp(QPointF(200, 100));
  // The page goes back to rest at once, without a closing animation.
  EXPECT_FALSE(engine.animating());
  EXPECT_TRUE(engine.controller.idle());
  EXPECT_EQ(engine.controller.index(), 3);
  EXPECT_EQ(engine.state->position().point(), QPointF(W, H));
}

TEST_P(BookFxStateTest, RebuildWithTheSameKindBuildsEveryPageAgain) {
  Engine engine(GetParam(), 5, 10);
  // The address is kept to show that the same position object stays in use, so references to it
  // remain valid after an update of the same kind.
  Position* before = &engine.state->position();
  engine.state->updateWay(makeWay(GetParam(), &engine.controller));
  EXPECT_EQ(&engine.state->position(), before);
  EXPECT_EQ(engine.built(), (std::vector<int>{3, 4, 5, 6, 7}));
  // The second build comes from the update: with the same kind it throws away the cached widgets
  // and makes all five again.
  for (int i = 3; i <= 7; ++i) EXPECT_EQ(engine.pages.builds[i], 2) << i;
}

// A change of kind does the reverse of a rebuild: the position object is replaced by one of the
// other type, while the cached pages are kept and not built again.
TEST_P(BookFxStateTest, SwitchingTheWayKeepsThePage) {
  const TurnWay::Kind other = GetParam() == TurnWay::Kind::cover ? TurnWay::Kind::curl : TurnWay::Kind::cover;
  Engine engine(GetParam(), 5, 10);
  engine.state->updateWay(makeWay(other, &engine.controller));
  EXPECT_EQ(engine.state->way().kind(), other);
  EXPECT_EQ(engine.controller.index(), 5);
  const bool curl = other == TurnWay::Kind::curl;
  EXPECT_EQ(qobject_cast<ImitatePosition*>(&engine.state->position()) != nullptr, curl);
  // The two ways start from different touch points: the curl begins 50 px inside the corner, the
  // cover exactly on it.
  EXPECT_EQ(engine.state->currentA(), curl ? QPointF(W - 50, H - 50) : QPointF(W, H));
  for (int i = 3; i <= 7; ++i) EXPECT_EQ(engine.pages.builds[i], 1) << i;
  engine.tap(QPointF(300, 400));
  engine.finish();
  EXPECT_EQ(engine.controller.index(), 6);
}

// A new page size reaches the gestures too, not only the drawing.
TEST_P(BookFxStateTest, ResizeMovesTheThirdsAndEdges) {
  Engine engine(GetParam(), 3, 10);
  // Same kind but twice the width, so the thirds now end at 250 and 500.
  engine.state->updateWay(makeWay(GetParam(), &engine.controller, QSizeF(750, 812)));
  EXPECT_EQ(engine.state->size(), QSizeF(750, 812));
  // On the 375 px page x 372 was in the right edge zone, where a tap does nothing.
  engine.tap(QPointF(372, 400));  // the middle third of the wider page
  EXPECT_EQ(engine.panel, std::vector<bool>{true});
  // Right of 500 and still clear of the new edge zone, so it turns forward.
  engine.tap(QPointF(700, 400));
  engine.finish();
  EXPECT_EQ(engine.controller.index(), 4);
  EXPECT_EQ(engine.state->position().point(), QPointF(750, 812));
}

// The lambda gives each run a readable suffix; googletest needs these to be unique and made of
// plain name characters.
INSTANTIATE_TEST_SUITE_P(BothWays, BookFxStateTest, ::testing::Values(TurnWay::Kind::cover, TurnWay::Kind::curl),
                         [](const auto& info) { return info.param == TurnWay::Kind::cover ? "cover" : "curl"; });

TEST(CoverTurnTest, TapTurnsSlideThePagesThroughTheWholeWidth) {
  Engine engine(TurnWay::Kind::cover, 3, 10);
  // The cast is valid because a cover engine holds a CoverPosition. Switching the way would
  // replace the object and leave this reference dangling.
  auto& pos = static_cast<CoverPosition&>(engine.state->position());
  engine.tap(QPointF(300, 400));
  EXPECT_EQ(pos.b().x(), 0);
  engine.step(0.5);
  EXPECT_NEAR(pos.b().x(), -W / 2, 1);
  engine.step(0.999);
  EXPECT_NEAR(pos.b().x(), -W, 1);
  engine.finish();
  // The offset jumps from about -W back to 0 when the turn ends, as the index has moved on and the
  // new current page lies in place.
  EXPECT_EQ(pos.b().x(), 0);

  engine.tap(QPointF(50, 400));
  EXPECT_EQ(engine.controller.index(), 3);  // the previous page became current at once
  // A backward turn runs the slide in reverse: the previous page is now the moving one, starts
  // almost a full width to the left and comes in to 0, passing about -187 halfway.
  EXPECT_EQ(pos.b().x(), 1 - W);
  engine.step(0.5);
  EXPECT_NEAR(pos.b().x(), (1 - W) / 2, 1);
  engine.finish();
  EXPECT_EQ(pos.b().x(), 0);
  EXPECT_EQ(engine.controller.index(), 3);
}

TEST(CurlTurnTest, TapTurnsCurlFromTheCornerAndBack) {
  Engine engine(TurnWay::Kind::curl, 3, 10);
  auto& pos = static_cast<ImitatePosition&>(engine.state->position());
  engine.tap(QPointF(300, 400));
  // A tap has no finger to follow, so the curl starts from a fixed point near the bottom right
  // corner and is pulled left until x is about -W.
  EXPECT_EQ(pos.a(), QPointF(W - 50, H - 50));
  engine.step(0.999);
  EXPECT_NEAR(pos.a().x(), -W, 2);
  engine.finish();
  EXPECT_TRUE(pos.atRest());

  engine.tap(QPointF(50, 400));
  // Going back, the curl starts beyond the left edge and unrolls towards rest. The index ends at 3
  // because the first tap had moved it to 4.
  EXPECT_EQ(pos.a(), QPointF(-200, H - 100));
  engine.finish();
  EXPECT_TRUE(pos.atRest());
  EXPECT_EQ(engine.controller.index(), 3);
}

}  // namespace
