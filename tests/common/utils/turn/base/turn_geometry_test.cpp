// The turn positions as pure geometry: the curl's derived points for given
// touch points (all finite, also at rest and on the bottom edge), and the cover's
// offset rules.

#include <gtest/gtest.h>

#include <cmath>

#include "common/utils/turn/base/cover_position.h"

#include "common/utils/turn/base/imitate_position.h"
#include "common/utils/turn/base/side_c_clip.h"
#include "support/page_size.h"

namespace {

using testing_support::H;
using testing_support::W;

struct CurlCase {
  const char* name;
  QPointF a;
  QPointF e, c, h, j, b, k, d, i, p, p2;
};

// Worked out by hand from the fold's formulas.
const CurlCase kCurlCases[] = {
    {"near the corner",
     {325, 762},
     {325, 812},
     {300, 812},
     {375, 762},
     {375, 737},
     {325.490196, 786.509804},
     {350, 762},
     {318.872549, 805.627451},
     {368.75, 755.75},
     {315, 762},
     {324.800040, 752.001999}},
    {"middle of the page",
     {200, 600},
     {159.088571, 812},
     {51.132857, 812},
     {375, 633.771226},
     {375, 544.656840},
     {179.544286, 706},
     {287.5, 616.885613},
     {137.213571, 785.5},
     {353.125, 607.271226},
     {190.181159, 598.105175},
     {201.894825, 590.181159}},
    {"upper band",
     {300, 100},
     {-3042.126667, 812},
     {-4750.69, 812},
     {375, 452.049860},
     {375, 272.074789},
     {-1371.063333, 456},
     {337.5, 276.024930},
     {-3051.501667, 723},
     {365.625, 363.049860},
     {297.916378, 90.219483},
     {309.780517, 97.916378}},
    {"bottom edge",
     {100, 811},
     {237.498182, 812},
     {168.747273, 812},
     {375, -37001},
     {375, -55907.5},
     {168.749091, 811.5},
     {237.5, -18095},
     {203.123182, 811.875},
     {340.625, -37001.125},
     {99.927274, 820.999736},
     {90.000264, 810.927274}},
    {"bottom edge near the corner",
     {370, 811},
     {372.4, 812},
     {371.1, 812},
     {375, 799},
     {375, 792.5},
     {371.2, 811.5},
     {372.5, 805},
     {371.775, 811.875},
     {374.375, 798.875},
     {366.153846, 820.230769},
     {360.769231, 807.153846}},
    {"turned far left",
     {-200, 712},
     {78.804348, 812},
     {-69.293478, 812},
     {375, -891.125},
     {375, -1742.6875},
     {-60.597826, 762},
     {87.5, -89.5625},
     {6.929348, 799.5},
     {303.125, -903.625},
     {-203.376147, 721.412844},
     {-209.412844, 708.623853}},
};

void expectNear(QPointF actual, QPointF expected, const char* what) {
  const double tolerance = 1e-4 * std::max(1.0, std::abs(expected.x()) + std::abs(expected.y()));
  EXPECT_NEAR(actual.x(), expected.x(), tolerance) << what;
  EXPECT_NEAR(actual.y(), expected.y(), tolerance) << what;
}

bool finite(QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

std::vector<QPointF> allPoints(const ImitatePosition& pos) {
  return {pos.a(), pos.f(), pos.g(), pos.e(), pos.h(), pos.c(), pos.j(),
          pos.b(), pos.k(), pos.d(), pos.i(), pos.p(), pos.p2()};
}

TEST(ImitatePositionTest, DerivedPointsFollowTheTouchPoint) {
  for (const CurlCase& row : kCurlCases) {
    SCOPED_TRACE(row.name);
    ImitatePosition pos(QPointF(W, H), QSizeF(W, H));
    pos.setPosition(row.a, QPointF());
    EXPECT_EQ(pos.a(), row.a);
    EXPECT_EQ(pos.f(), QPointF(W, H));
    expectNear(pos.g(), (row.a + QPointF(W, H)) / 2, "g");
    expectNear(pos.e(), row.e, "e");
    expectNear(pos.c(), row.c, "c");
    expectNear(pos.h(), row.h, "h");
    expectNear(pos.j(), row.j, "j");
    expectNear(pos.b(), row.b, "b");
    expectNear(pos.k(), row.k, "k");
    expectNear(pos.d(), row.d, "d");
    expectNear(pos.i(), row.i, "i");
    expectNear(pos.p(), row.p, "p");
    expectNear(pos.p2(), row.p2, "p2");
    // The shadow points lie 10 from the touch point.
    EXPECT_NEAR(std::hypot(pos.p().x() - row.a.x(), pos.p().y() - row.a.y()), 10, 1e-9);
    EXPECT_NEAR(std::hypot(pos.p2().x() - row.a.x(), pos.p2().y() - row.a.y()), 10, 1e-9);
  }
}

// Touch points where the formulas divide by zero: at rest, exactly on the bottom
// or right edge, turned over completely, and the zero-size page.
TEST(ImitatePositionTest, DegeneratePointsStayFinite) {
  const struct {
    const char* name;
    QPointF a;
    QSizeF size;
  } rows[] = {
      {"rest", {W, H}, {W, H}},
      {"on the bottom edge", {100, H}, {W, H}},
      {"on the right edge", {W, 400}, {W, H}},
      {"turned over", {-W, H}, {W, H}},
      {"one below the corner", {W, H - 1}, {W, H}},
      {"empty page", {0, 0}, {0, 0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ImitatePosition pos(QPointF(row.size.width(), row.size.height()), row.size);
    pos.setPosition(row.a, QPointF());
    for (QPointF point : allPoints(pos)) EXPECT_TRUE(finite(point)) << point.x() << "," << point.y();
    // The painter and clip treat it as painted or not, but never meet a NaN.
    const QPainterPath clip = SideCClip(pos).getClip(row.size);
    EXPECT_TRUE(std::isfinite(clip.boundingRect().width()));
  }
}

TEST(ImitatePositionTest, RestCollapsesTheFoldIntoTheCorner) {
  ImitatePosition pos(QPointF(W, H), QSizeF(W, H));
  EXPECT_TRUE(pos.atRest());
  for (QPointF point : {pos.g(), pos.e(), pos.c(), pos.h(), pos.j(), pos.b(), pos.k(), pos.d(), pos.i()}) {
    EXPECT_EQ(point, QPointF(W, H));
  }
  EXPECT_EQ(pos.toString(), QStringLiteral("x:375.0 y:812.0"));
}

TEST(ImitatePositionTest, SlopeOfAVerticalLineDividesByMinusOne) {
  EXPECT_DOUBLE_EQ(ImitatePosition::slope(QPointF(5, 10), QPointF(5, 4)), -6);
  EXPECT_DOUBLE_EQ(ImitatePosition::slope(QPointF(0, 0), QPointF(2, 4)), 2);
  ImitatePosition pos(QPointF(W, H), QSizeF(W, H));
  // A vertical line x = 5 (by the rule: slope -6 through (5,10)) crossed by y = 1.
  const QPointF x = pos.toTwoPoint(QPointF(5, 10), QPointF(5, 4), QPointF(0, 1), QPointF(10, 1));
  EXPECT_DOUBLE_EQ(x.y(), 1);
  EXPECT_DOUBLE_EQ(x.x(), 6.5);
  // Parallel lines have no crossing; the answer is still a point.
  const QPointF none = pos.toTwoPoint(QPointF(0, 0), QPointF(1, 1), QPointF(0, 5), QPointF(1, 6));
  EXPECT_TRUE(finite(none));
}

TEST(ImitatePositionTest, AnimationsTravelToTheLeftAndBackToTheCorner) {
  ImitatePosition pos(QPointF(W, H), QSizeF(W, H));
  const QPointF from(W - 50, H - 50);
  pos.setPositionByAnimationGo(from, from, 0.5);
  EXPECT_EQ(pos.a(), QPointF((W - 50) - (W + W - 50) * 0.5, H - 25));
  pos.setPositionByAnimationGo(from, from, 1);
  EXPECT_EQ(pos.a(), QPointF(-W, H));
  pos.setPositionByAnimationBack(QPointF(-200, H - 100), QPointF(), 0.5);
  EXPECT_EQ(pos.a(), QPointF(-200 + (W + 200) * 0.5, H - 50));
  pos.setPositionByAnimationBack(QPointF(-200, H - 100), QPointF(), 1);
  EXPECT_TRUE(pos.atRest());
}

TEST(SideCClipTest, FullAtRestEmptyWhenTurnedOverElseThePageLessTheCurl) {
  ImitatePosition pos(QPointF(W, H), QSizeF(W, H));
  SideCClip clip(pos);
  EXPECT_EQ(clip.getClip(QSizeF(W, H)).boundingRect(), QRectF(0, 0, W, H));

  pos.setPosition(QPointF(-W, H), QPointF());
  EXPECT_TRUE(clip.getClip(QSizeF(W, H)).isEmpty());

  pos.setPosition(QPointF(200, 600), QPointF());
  const QPainterPath visible = clip.getClip(QSizeF(W, H));
  EXPECT_TRUE(visible.contains(QPointF(50, 50)));
  EXPECT_TRUE(visible.contains(QPointF(10, 800)));    // left of the fold's start c
  EXPECT_FALSE(visible.contains(QPointF(370, 800)));  // the corner is curled away
  EXPECT_FALSE(visible.contains(QPointF(210, 640)));  // under the lifted back side

  ImitatePosition other(QPointF(W, H), QSizeF(W, H));
  EXPECT_FALSE(clip.shouldReclip(SideCClip(pos)));
  EXPECT_TRUE(clip.shouldReclip(SideCClip(other)));
}

TEST(CoverPositionTest, OffsetFollowsTheFingerInTheFirstDirection) {
  CoverPosition pos(QPointF(W, H), QSizeF(W, H));
  EXPECT_EQ(pos.direction(), -5);
  int notified = 0;
  QObject::connect(&pos, &Position::changed, [&] { ++notified; });

  const QPointF down(300, 100);
  pos.setPosition(QPointF(250, 100), down);  // forward: left of the down point
  EXPECT_EQ(pos.direction(), 0);
  EXPECT_EQ(pos.b().x(), -50);
  pos.setPosition(QPointF(120, 100), down);
  EXPECT_EQ(pos.b().x(), -180);
  // Back across the down point: the page stays where it was, nobody is told.
  pos.setPosition(QPointF(320, 100), down);
  EXPECT_EQ(pos.b().x(), -180);
  EXPECT_EQ(notified, 2);

  // A backward gesture: the previous page enters from the left.
  const QPointF downBack(100, 100);
  pos.setPosition(QPointF(160, 100), downBack);
  EXPECT_EQ(pos.direction(), -1);
  EXPECT_EQ(pos.b().x(), 160 - 100 - W);

  // Rest: (W, H) with the down point (0, 0).
  pos.setPosition(QPointF(W, H), QPointF(0, 0));
  EXPECT_EQ(pos.b().x(), 0);
  EXPECT_EQ(pos.toString(), QStringLiteral("b:Offset(0.0, 812.0) downPos:Offset(0.0, 0.0)"));
}

TEST(CoverPositionTest, TapTurnsRunTheirWholeWay) {
  CoverPosition pos(QPointF(W, H), QSizeF(W, H));
  // Forward from (W, H) with the down point there: 0 to -W.
  const QPointF next(W, H);
  pos.setPositionByAnimationGo(next, next, 0);
  EXPECT_EQ(pos.b().x(), 0);
  pos.setPositionByAnimationGo(next, next, 0.5);
  EXPECT_EQ(pos.b().x(), -W / 2);
  pos.setPositionByAnimationGo(next, next, 1);
  EXPECT_EQ(pos.b().x(), -W);

  // Backward from (-W, H), down point just left of it: 1 - W to 0.
  const QPointF previous(-W, H);
  const QPointF down(-W - 1, 0);
  pos.setPositionByAnimationBack(previous, down, 0);
  EXPECT_EQ(pos.b().x(), 1 - W);
  pos.setPositionByAnimationBack(previous, down, 1);
  EXPECT_EQ(pos.b().x(), 0);
}

}  // namespace
