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

  const QPointF origin(0, 0);
  if (curl->atRest()) {
    if (const QPixmap* top = pages.current ? pages.current : pages.next) painter.drawPixmap(origin, *top);
    return;
  }
  const SideCClip clip(*curl);
  if (!pages.next) {
    // Nothing to uncover: cut the curl region out of the current page.
    if (pages.current) {
      painter.save();
      painter.setClipPath(clip.getClip(size()), Qt::IntersectClip);
      painter.drawPixmap(origin, *pages.current);
      painter.restore();
    }
    overlay_->paint(painter, nullptr);
    return;
  }
  // The overlay uncovers the next page in the curl region, which costs less
  // than clipping the current page by it.
  const bool showsCurrent = pages.current && !clip.turnedOver(size());
  painter.drawPixmap(origin, showsCurrent ? *pages.current : *pages.next);
  overlay_->paint(painter, pages.next);
}
