// Frames of both turns painted into images: at rest the current page shows
// whole; during a turn the pages, the curled back and the shadows lie where the
// geometry puts them.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "common/utils/turn/base/cover_book_way.h"

#include "common/utils/turn/base/cover_position.h"
#include "common/utils/turn/base/imitate_book_way.h"
#include "common/utils/turn/base/imitate_position.h"
#include "common/utils/turn/base/side_b_painter.h"
#include "support/page_size.h"

namespace {

using testing_support::H;
using testing_support::W;
const QRgb kCurrent = 0xFFFF0000;
const QRgb kNext = 0xFF0000FF;
const QRgb kBack = 0xFF00C000;
const QRgb kBehind = 0xFF000000;  // what shows where no page is painted

class Frame {
 public:
  explicit Frame(qreal dpr = 1) : dpr_(dpr) {
    current_ = page(kCurrent);
    next_ = page(kNext);
  }

  QImage paint(TurnWay& way, Position& position, QColor background = QColor::fromRgba(kBack)) {
    QImage image(QSize(int(W * dpr_), int(H * dpr_)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr_);
    image.fill(kBehind);
    QPainter painter(&image);
    way.builder(painter, position, TurnPages{&current_, &next_, background});
    painter.end();
    return image;
  }

 private:
  QPixmap page(QRgb colour) const {
    QPixmap pixmap(QSize(int(W * dpr_), int(H * dpr_)));
    pixmap.setDevicePixelRatio(dpr_);
    pixmap.fill(QColor::fromRgba(colour));
    return pixmap;
  }

  qreal dpr_;
  QPixmap current_;
  QPixmap next_;
};

QRgb at(const QImage& image, double x, double y) {
  const qreal dpr = image.devicePixelRatio();
  return image.pixel(int(x * dpr), int(y * dpr));
}

void expectWhole(const QImage& image, QRgb colour) {
  for (QPointF p : {QPointF(0, 0), QPointF(W - 1, 0), QPointF(0, H - 1), QPointF(W - 1, H - 1), QPointF(187, 406),
                    QPointF(W - 1, H - 30), QPointF(W - 30, H - 1)}) {
    EXPECT_EQ(at(image, p.x(), p.y()), colour) << p.x() << "," << p.y();
  }
}

TEST(TurnRenderTest, AtRestTheCurrentPageShowsWhole) {
  for (qreal dpr : {1.0, 2.0}) {
    SCOPED_TRACE(dpr);
    Frame frame(dpr);
    CoverBookWay cover(QSizeF(W, H), nullptr);
    auto coverPosition = cover.createPosition();
    expectWhole(frame.paint(cover, *coverPosition), kCurrent);

    ImitateBookWay curl(QSizeF(W, H), nullptr);
    auto curlPosition = curl.createPosition();
    expectWhole(frame.paint(curl, *curlPosition), kCurrent);
  }
}

TEST(TurnRenderTest, CoverFrameShowsTheNextPageWhereTheCurrentOneLeft) {
  Frame frame;
  CoverBookWay way(QSizeF(W, H), nullptr);
  auto position = way.createPosition();
  position->setPosition(QPointF(200, 100), QPointF(300, 100));  // b.x = -100
  const QImage image = frame.paint(way, *position);
  EXPECT_EQ(at(image, 0, 400), kCurrent);
  EXPECT_EQ(at(image, 274, 400), kCurrent);
  EXPECT_EQ(at(image, 276, 400), kNext);
  EXPECT_EQ(at(image, W - 1, H - 1), kNext);

  // Backward: the previous page enters from the left over the current one.
  position->setPosition(QPointF(160, 100), QPointF(100, 100));  // b.x = 60 - W
  const QImage back = frame.paint(way, *position);
  EXPECT_EQ(at(back, 59, 400), kCurrent);
  EXPECT_EQ(at(back, 61, 400), kNext);
}

TEST(TurnRenderTest, CurlFramePutsBackSideShadowsAndNextPageOnTheFold) {
  for (qreal dpr : {1.0, 2.0}) {
    SCOPED_TRACE(dpr);
    Frame frame(dpr);
    ImitateBookWay way(QSizeF(W, H), nullptr);
    auto position = way.createPosition();
    // Fold points for a = (200, 600): b (179.5, 706), k (287.5, 616.9), d (137.2, 785.5),
    // i (353.1, 607.3), g (287.5, 706); the shadow offset a - p is (9.8, 1.9).
    position->setPosition(QPointF(200, 600), QPointF());
    const QImage image = frame.paint(way, *position);

    EXPECT_EQ(at(image, 50, 50), kCurrent);   // far from the fold
    EXPECT_EQ(at(image, 10, 805), kCurrent);  // left of where the fold meets the bottom
    EXPECT_EQ(at(image, 210, 640), kBack);    // inside the folded-over back
    EXPECT_EQ(at(image, 250, 660), kBack);
    EXPECT_EQ(at(image, 370, 800), kNext);  // the uncovered corner, away from the shadows

    // Under the fold, a quarter of the way from the back's edge to g: the dark shadow.
    const QColor under = QColor::fromRgba(at(image, 271, 686));
    EXPECT_EQ(under.red(), 0);
    EXPECT_EQ(under.green(), 0);
    EXPECT_GT(under.blue(), 180);
    EXPECT_LT(under.blue(), 230);

    // Just outside the bottom curve's end b, halfway across the strip: the light shadow.
    const QColor light = QColor::fromRgba(at(image, 174.6, 705));
    EXPECT_EQ(light.green(), 0);
    EXPECT_EQ(light.blue(), 0);
    EXPECT_GT(light.red(), 225);
    EXPECT_LT(light.red(), 252);

    // Nothing painted beyond about 10 of the fold outside the curl region.
    EXPECT_EQ(at(image, 160, 706), kCurrent);
  }
}

TEST(TurnRenderTest, BackSideWithoutAColourIsGrey) {
  Frame frame;
  ImitateBookWay way(QSizeF(W, H), nullptr);
  auto position = way.createPosition();
  position->setPosition(QPointF(200, 600), QPointF());
  EXPECT_EQ(at(frame.paint(way, *position, QColor()), 210, 640), SideBPainter::kNoColorBack);
}

TEST(TurnRenderTest, TurnedOverCurlShowsOnlyTheNextPage) {
  Frame frame;
  ImitateBookWay way(QSizeF(W, H), nullptr);
  auto position = way.createPosition();
  position->setPosition(QPointF(-W, H), QPointF());
  expectWhole(frame.paint(way, *position), kNext);
}

// The fold of a drag along the bottom edge reaches tens of thousands of pixels
// above the page; the frame must still paint the pages and a narrow fold.
TEST(TurnRenderTest, BottomEdgeDragFoldsNearlyVertically) {
  Frame frame;
  ImitateBookWay way(QSizeF(W, H), nullptr);
  auto position = way.createPosition();
  position->setPosition(QPointF(100, H - 1), QPointF());
  const QImage image = frame.paint(way, *position);
  // The fold runs near x = (100 + 375) / 2 = 237.5 from top to bottom; the back
  // lies between the touch point's x and the fold.
  EXPECT_EQ(at(image, 50, 10), kCurrent);
  EXPECT_EQ(at(image, 50, 800), kCurrent);
  EXPECT_EQ(at(image, 170, 10), kBack);
  EXPECT_EQ(at(image, 170, 800), kBack);
  EXPECT_EQ(at(image, 300, 10), kNext);
  EXPECT_EQ(at(image, 360, 800), kNext);
}

}  // namespace
