#include "common/utils/turn/base/imitate_book_way.h"

#include <QPainter>
#include <QPixmap>

#include "common/utils/turn/base/imitate_position.h"
#include "common/utils/turn/base/my_custom_paint.h"
#include "common/utils/turn/base/side_c_clip.h"

ImitateBookWay::ImitateBookWay(QSizeF size, TurnController* controller) : TurnWay(size, controller) {}

ImitateBookWay::~ImitateBookWay() = default;

std::unique_ptr<Position> ImitateBookWay::createPosition() const {
  return std::make_unique<ImitatePosition>(QPointF(size().width(), size().height()), size());
}

QPointF ImitateBookWay::nextTapPoint() const { return {size().width() - 50, size().height() - 50}; }

// Far left: the previous page starts nearly turned over and lies down.
QPointF ImitateBookWay::previousTapPoint() const { return {-200, size().height() - 100}; }

void ImitateBookWay::builder(QPainter& painter, Position& position, const TurnPages& pages) {
  auto* curl = qobject_cast<ImitatePosition*>(&position);
  if (!curl) return;
  if (!overlay_) overlay_ = std::make_unique<MyCustomPaint>(size(), curl, pages.background);
  overlay_->setPosition(curl);
  overlay_->setColor(pages.background);

  if (pages.next) painter.drawPixmap(QPointF(0, 0), *pages.next);
  if (pages.current) {
    if (curl->atRest()) {
      painter.drawPixmap(QPointF(0, 0), *pages.current);
    } else {
      const QPainterPath clip = SideCClip(*curl).getClip(size());
      if (!clip.isEmpty()) {
        painter.save();
        painter.setClipPath(clip, Qt::IntersectClip);
        painter.drawPixmap(QPointF(0, 0), *pages.current);
        painter.restore();
      }
    }
  }
  overlay_->paint(painter);
}
