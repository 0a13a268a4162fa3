/*
 * Paints a chapter label on a raised card whose fill and text colours follow one level between 0
 * and 1. setCurrent() picks the level to start from and the one to reach, and the animation feeds
 * the steps between into level_. Each step asks for a repaint, which derives both colours from it.
 */
#include "pages/details/chapter_card.h"

#include "pages/details/details_style.h"
#include "platform/clock.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {

// Blends each channel linearly: t = 0 gives a, t = 1 gives b, and black to white at 0.25 gives a
// quarter grey.
QColor mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                          float(a.greenF() + (b.greenF() - a.greenF()) * t),
                          float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

}  // namespace

ChapterCard::ChapterCard(const QString& label, std::function<void()> onTap, QWidget* parent)
    : TapLabel(label, std::move(onTap), parent), animation_(new QVariantAnimation(this)) {
  setAlignment(Qt::AlignCenter);
  QFont f = font();
  f.setPixelSize(details_style::kCardFont);
  setFont(f);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    level_ = value.toDouble();
    update();
  });
}

QColor ChapterCard::fill() const { return mix(Qt::white, details_style::kAccent, level_); }

void ChapterCard::setCurrent(bool current, std::optional<double> from) {
  current_ = current;
  setProperty("current", current);
  const double target = current ? 1.0 : 0.0;
  // A fade still running would overwrite the level set next, so it stops first. With from = 1 and
  // current false the card starts at the accent and fades to white; with from = 1 and current true
  // it is already there and no animation starts.
  animation_->stop();
  level_ = from.value_or(target);
  update();
  if (level_ == target) return;
  animation_->setDuration(platform::Clock::timerMs(details_style::kFillMs));
  animation_->setStartValue(level_);
  animation_->setEndValue(target);
  animation_->start();
}

void ChapterCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A small raised surface: its shadow painted from a cached picture, then the fill.
  const QRectF surface = QRectF(rect()).adjusted(kShadowRoom, kShadowRoom, -kShadowRoom, -kShadowRoom);
  PaintedShadow::paint(p, surface, details_style::kCardShadow);
  p.setPen(Qt::NoPen);
  p.setBrush(fill());
  p.drawRoundedRect(surface, details_style::kCardShadow.radius, details_style::kCardShadow.radius);
  // The text runs from black on white to white on the accent, in step with the fill.
  p.setPen(mix(Qt::black, Qt::white, level_));
  p.setFont(font());
  p.drawText(contentsRect(), Qt::AlignCenter, text());
}
