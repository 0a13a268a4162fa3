#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTouchEvent>
#include <QWheelEvent>

#include <cmath>

#include "common/utils/tools/zoom_view.h"
#include "platform/clock.h"
#include "platform/scroll_view.h"
#include "support/async.h"
#include "support/pointer_input.h"
#include "platform/scroll_controller.h"

using testing_support::ctrlWheel;
using testing_support::Fingers;
using testing_support::spinUntil;

TEST(ZoomRules, PinchThresholdAndCaps) {
  EXPECT_FALSE(ZoomRules::pinchSpanQualified({}));
  EXPECT_FALSE(ZoomRules::pinchSpanQualified({QPointF(0, 0)}));
  EXPECT_FALSE(ZoomRules::pinchSpanQualified({QPointF(100, 100), QPointF(159, 100)}));
  EXPECT_TRUE(ZoomRules::pinchSpanQualified({QPointF(100, 100), QPointF(160, 100)}));
  EXPECT_TRUE(ZoomRules::pinchSpanQualified({QPointF(0, 0), QPointF(36, 48)}));  // 60 on the diagonal
  // Only the first two fingers count.
  EXPECT_FALSE(ZoomRules::pinchSpanQualified({QPointF(0, 0), QPointF(10, 0), QPointF(300, 0)}));

  struct Case {
    double base, scale, factor;
  } pinches[] = {
      {1.0, 2.0, 0.5},  {1.0, 0.8, 1.25},  // fingers apart enlarge, together reduce
      {1.0, 0.5, 1.5},  {1.4, 0.1, 1.5},   // never smaller than two thirds
      {1.0, 100, 0.01}, {0.5, 2.0, 0.25},  // no bound on the enlargement
      {0.7, 0.0, 0.7},                     // a degenerate span changes nothing
  };
  for (const Case& c : pinches) {
    EXPECT_DOUBLE_EQ(ZoomRules::factorAfterPinch(c.base, c.scale), c.factor) << c.base << " / " << c.scale;
  }
  EXPECT_DOUBLE_EQ(ZoomRules::factorAfterWheel(1.0, 1), 1 / 1.1);
  EXPECT_DOUBLE_EQ(ZoomRules::factorAfterWheel(1.4, -2), 1.5);

  // Halving the factor with the focal point in the middle moves the list by a quarter of the view.
  EXPECT_DOUBLE_EQ(ZoomRules::offsetAfterScale(100, 800, 1.0, 0.5, ZoomRules::focalFactor(800, 400)), 300);
  EXPECT_DOUBLE_EQ(ZoomRules::offsetAfterScale(100, 800, 1.0, 0.5, ZoomRules::focalFactor(800, 800)), 500);
  EXPECT_DOUBLE_EQ(ZoomRules::offsetAfterScale(100, 800, 1.0, 0.5, ZoomRules::focalFactor(800, 0)), 100);
  EXPECT_DOUBLE_EQ(ZoomRules::offsetAfterScale(100, 800, 0.5, 0.5, 1.0), 100);
}

namespace {

struct ZoomFixture {
  ZoomFixture() {
    platform::Clock::setScale(20);
    list = new platform::ScrollView;
    std::vector<std::unique_ptr<platform::Sliver>> s;
    s.push_back(std::make_unique<platform::ListSliver>(
        100, [](int i, QWidget* p) { return new QLabel(QStringLiteral("row %1").arg(i), p); }, 50.0));
    list->setSlivers(std::move(s));
    controller.attach(list);
    view = std::make_unique<ZoomView>(list, &controller);
    view->resize(375, 812);
    view->show();
  }
  platform::ScrollController controller;
  platform::ScrollView* list;
  std::unique_ptr<ZoomView> view;
};

}  // namespace

TEST(ZoomView, PinchZoomsAroundTheFocalPointAndStopsAtTheCap) {
  ZoomFixture f;
  f.list->jumpTo(1000);
  ASSERT_EQ(f.list->height(), 812);
  Fingers fingers(f.view.get());
  // Fingers 175 px apart spread to 350: the content shows twice as large.
  fingers.press(0, QPointF(100, 406));
  fingers.press(1, QPointF(275, 406));
  fingers.moveTwo(QPointF(100, 406), QPointF(12.5, 406), QPointF(275, 406), QPointF(362.5, 406), 10);
  EXPECT_TRUE(f.view->isPinching());
  EXPECT_NEAR(f.view->factor(), 0.5, 1e-9);
  fingers.release(1, QPointF(362.5, 406));
  fingers.release(0, QPointF(12.5, 406));
  EXPECT_FALSE(f.view->isPinching());
  // The list is laid out at half the height, and the row under the focal point stayed there.
  EXPECT_EQ(f.list->height(), 406);
  EXPECT_NEAR(f.list->pixels(), 1000 + 406 * 0.5, 1.0);
  EXPECT_NEAR(f.view->horizontalScroller()->maxScrollExtent(), 375 - 187.5, 1.0);
  EXPECT_NEAR(f.controller.offset(), f.list->pixels(), 1e-9);
  // Pinching in stops at a factor of 1.5, however far the fingers come together.
  fingers.press(0, QPointF(50, 406));
  fingers.press(1, QPointF(325, 406));
  fingers.moveTwo(QPointF(50, 406), QPointF(157, 406), QPointF(325, 406), QPointF(218, 406), 10);
  EXPECT_DOUBLE_EQ(f.view->factor(), ZoomRules::kMaxFactor);
  fingers.release(0, QPointF(157, 406));
  fingers.release(1, QPointF(218, 406));
}

TEST(ZoomView, FingersCloserThanTheThresholdPanInsteadOfZooming) {
  ZoomFixture f;
  f.list->jumpTo(1000);
  Fingers fingers(f.view.get());
  fingers.press(0, QPointF(150, 500));
  fingers.press(1, QPointF(209, 500));  // 59 px apart
  fingers.moveTwo(QPointF(150, 500), QPointF(150, 400), QPointF(209, 500), QPointF(209, 400), 10);
  fingers.release(0, QPointF(150, 400));
  fingers.release(1, QPointF(209, 400));
  EXPECT_EQ(f.view->factor(), 1.0);
  EXPECT_GE(f.list->pixels(), 1099.0);  // pulled up by the fingers' travel (and a little fling)
  // At 60 px they zoom.
  fingers.press(0, QPointF(150, 500));
  fingers.press(1, QPointF(210, 500));
  fingers.moveTwo(QPointF(150, 500), QPointF(120, 500), QPointF(210, 500), QPointF(240, 500), 5);
  EXPECT_NEAR(f.view->factor(), 0.5, 1e-9);
  fingers.release(0, QPointF(120, 500));
  fingers.release(1, QPointF(240, 500));
}

TEST(ZoomView, PanAtHalfMovesTheContentByTheFingersTravelOnScreen) {
  ZoomFixture f;
  ctrlWheel(f.view.get(), QPointF(0, 0), 120 * 7);  // 1.1^-7 ≈ 0.513
  const double factor = f.view->factor();
  EXPECT_NEAR(factor, std::pow(1.1, -7), 1e-9);
  const double before = f.view->horizontalController()->offset();
  Fingers fingers(f.view.get());
  // A sideways pan: the list does not take it; after the pan slop the content follows.
  fingers.press(0, QPointF(300, 400));
  for (int i = 1; i <= 10; ++i) fingers.move(0, QPointF(300 - 10 * i, 400));
  const double moved = f.view->horizontalController()->offset() - before;
  EXPECT_NEAR(moved, 60 * factor, 1e-6);  // 60 px after the slop ran out at 40
  EXPECT_EQ(f.list->pixels(), 0.0);
  fingers.release(0, QPointF(200, 400));
}

TEST(ZoomView, CtrlWheelZoomsAndADoubleTapReturnsToNaturalSize) {
  ZoomFixture f;
  f.list->jumpTo(500);
  quint64 t = 5000;
  // A double tap at the natural size does nothing.
  for (int i = 0; i < 2; ++i) {
    testing_support::mouse(f.view.get(), QEvent::MouseButtonPress, QPoint(100, 100), t += 40);
    testing_support::mouse(f.view.get(), QEvent::MouseButtonRelease, QPoint(100, 100), t += 40);
  }
  EXPECT_EQ(f.view->factor(), 1.0);
  ctrlWheel(f.view.get(), QPointF(187.5, 0), 240);
  EXPECT_NEAR(f.view->factor(), 1 / 1.21, 1e-9);
  EXPECT_EQ(f.list->pixels(), 500);  // zoomed around the top edge: the top row stays
  ctrlWheel(f.view.get(), QPointF(187.5, 406), -120 * 10);
  EXPECT_DOUBLE_EQ(f.view->factor(), ZoomRules::kMaxFactor);
  ctrlWheel(f.view.get(), QPointF(187.5, 406), 120 * 5);
  const double zoomed = f.view->factor();
  const double offset = f.list->pixels();
  t += 1000;
  for (int i = 0; i < 2; ++i) {
    testing_support::mouse(f.view.get(), QEvent::MouseButtonPress, QPoint(100, 100), t += 40);
    testing_support::mouse(f.view.get(), QEvent::MouseButtonRelease, QPoint(100, 100), t += 40);
  }
  EXPECT_EQ(f.view->factor(), 1.0);
  // Back around the last focal point (the middle of the view).
  EXPECT_NEAR(f.list->pixels(), offset + (812 * zoomed - 812) / 2, 1.0);
  // A plain wheel step still scrolls the list.
  QWheelEvent wheel(QPointF(100, 100), f.view->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  const double start = f.list->pixels();
  QCoreApplication::sendEvent(f.view.get(), &wheel);
  EXPECT_EQ(f.list->pixels(), start + platform::Scrollable::kWheelStep);
}

TEST(ZoomView, PaintsItsListScaledAndTheSameTwice) {
  ZoomFixture f;
  f.list->setAutoFillBackground(true);
  QPalette p = f.list->palette();
  p.setColor(QPalette::Window, Qt::white);
  f.list->setPalette(p);
  ctrlWheel(f.view.get(), QPointF(0, 0), 120 * 7);
  const auto render = [&] {
    QImage image(QSize(375, 812) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::black);
    f.view->render(&image);
    return image;
  };
  const QImage a = render(), b = render();
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.pixelColor(700, 1600), QColor(Qt::white));  // the list fills the whole view
}

TEST(ZoomView, AChangeInTheListIsPaintedOnceByTheViewEachTime) {
  // The list lives in a hidden window that Qt would repaint too: every frame
  // would then cost twice. And each change must still reach the view.
  ZoomFixture f;
  struct Paints : QObject {
    QObject* label = nullptr;
    QObject* view = nullptr;
    int labelPaints = 0, viewPaints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Paint) {
        if (watched == label) ++labelPaints;
        if (watched == view) ++viewPaints;
      }
      return false;
    }
  } paints;
  ASSERT_TRUE(spinUntil([&] { return f.view->host()->findChild<QLabel*>() != nullptr; }));
  auto* label = f.view->host()->findChild<QLabel*>();
  paints.label = label;
  paints.view = f.view.get();
  label->installEventFilter(&paints);
  f.view->installEventFilter(&paints);
  for (int round = 1; round <= 3; ++round) {
    const int before = paints.viewPaints;
    label->setText(QStringLiteral("changed %1").arg(round));
    ASSERT_TRUE(spinUntil([&] { return paints.viewPaints > before; })) << round;
  }
  EXPECT_EQ(paints.labelPaints, paints.viewPaints);
}
