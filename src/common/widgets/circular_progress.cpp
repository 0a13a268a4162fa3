/*
 * Draws a turning arc whose angle and length are computed from the clock at each paint. The timer,
 * started on show and stopped on hide, merely asks for repaints, so late frames make the motion
 * coarser but not slower.
 */
#include "common/widgets/circular_progress.h"

#include <QPainter>

#include <cmath>
#include <numbers>

#include "common/values/app_theme.h"
#include "platform/animation_controller.h"
#include "platform/clock.h"

CircularProgress::CircularProgress(QWidget* parent) : QWidget(parent), color_(AppTheme::light().schemePrimary) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFixedSize(kSize, kSize);
  connect(&frames_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void CircularProgress::setDiameter(int size, double strokeWidth) {
  size_ = size;
  stroke_ = strokeWidth;
  setFixedSize(size, size);
  update();
}

void CircularProgress::setColor(const QColor& color) {
  color_ = color;
  update();
}

void CircularProgress::showEvent(QShowEvent*) {
  frames_.start(platform::Clock::timerMs(platform::AnimationController::kFrameMs));
}

void CircularProgress::hideEvent(QHideEvent*) { frames_.stop(); }

void CircularProgress::paintEvent(QPaintEvent*) {
  const qint64 now = platform::Clock::monotonicMs();
  // The phase comes from the clock and not from the ring's start, so rings shown together turn in
  // step.
  const double turn = static_cast<double>(now % kTurnMs) / kTurnMs;
  // The arc grows and shrinks while it turns, as the toolkit's ring does.
  const double sweep = 30.0 + 240.0 * (0.5 - 0.5 * std::cos(turn * 2 * std::numbers::pi));
  // Starts at the top and goes round twice per cycle, clockwise, as Qt counts angles
  // counterclockwise. Halfway the start is at -270 degrees and the sweep is at its longest, 270.
  const double start = 90.0 - turn * 360.0 * 2;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color_, stroke_, Qt::SolidLine, Qt::FlatCap));
  // Half the stroke lies outside the arc's line; the inset keeps it within the widget, 4 on each
  // side for a stroke of 4.
  const double inset = stroke_ / 2 + 2;
  p.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), static_cast<int>(start * 16),
            static_cast<int>(-sweep * 16));
}
