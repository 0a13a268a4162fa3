/*
 * Turns the changes of one followed position into a curling flag and announces only its flips. The
 * flag also gates painting: paintSize and paint read it rather than asking the position again.
 * Each paint makes a short-lived SideBPainter with the current colour.
 */
#include "common/utils/turn/base/my_custom_paint.h"

#include <QPainter>

#include "common/utils/turn/base/imitate_position.h"
#include "common/utils/turn/base/side_b_painter.h"

MyCustomPaint::MyCustomPaint(QSizeF size, ImitatePosition* position, QColor color, QObject* parent)
    : QObject(parent), size_(size), color_(color) {
  setPosition(position);
}

void MyCustomPaint::setPosition(ImitatePosition* position) {
  if (position_ == position) return;
  // Without this, changes of the former position would still run onPositionChanged.
  if (position_) disconnect(position_, nullptr, this, nullptr);
  position_ = position;
  if (position_) connect(position_, &Position::changed, this, &MyCustomPaint::onPositionChanged);
  onPositionChanged();
}

void MyCustomPaint::onPositionChanged() {
  const bool curling = position_ && SideBPainter::curling(*position_);
  if (curling == curling_) return;
  curling_ = curling;
  emit curlingChanged(curling_);
}

void MyCustomPaint::paint(QPainter& painter, const QPixmap* beneath) const {
  if (!curling_ || !position_) return;
  SideBPainter(*position_, color_).paint(painter, paintSize(), beneath);
}
