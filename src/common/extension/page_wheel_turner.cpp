#include "common/extension/page_wheel_turner.h"

#include <QWheelEvent>

#include <cmath>

#include "platform/page_view.h"

PageWheelTurner::PageWheelTurner(platform::PageView* view, platform::PageController* outer)
    : QObject(view), view_(view), outer_(outer) {
  view->setWheelHandler([self = QPointer<PageWheelTurner>(this)](QWheelEvent* event) {
    if (self) {
      self->wheel(event);
    } else {
      event->ignore();
    }
  });
}

int PageWheelTurner::stepFor(QWheelEvent* e) {
  const bool fine = e->phase() != Qt::NoScrollPhase && !e->pixelDelta().isNull();
  const double dx = fine ? e->pixelDelta().x() : e->angleDelta().x();
  if (dx == 0) return 0;
  if (travelled_ != 0 && (travelled_ > 0) != (dx > 0)) travelled_ = 0;  // turned round: start again
  travelled_ += dx;
  if (std::abs(travelled_) < (fine ? kGestureTravel : kNotch)) return 0;
  // Content follows the fingers: a move to the right brings the previous page.
  const int step = travelled_ > 0 ? -1 : 1;
  travelled_ = 0;
  return step;
}

bool PageWheelTurner::turn(platform::PageView* view, int step) {
  if (!view || view->count() == 0) return false;
  // While a turn still runs, a further notch goes on from where that one lands.
  const int from = static_cast<int>(std::lround(view->isScrolling() ? view->page() + 0.5 * step : view->page()));
  const int to = from + step;
  if (to < 0 || to >= view->count()) return false;
  view->animateToPage(to, kTurnMs);
  return true;
}

void PageWheelTurner::wheel(QWheelEvent* e) {
  const Qt::ScrollPhase phase = e->phase();
  if (phase == Qt::ScrollBegin || phase == Qt::ScrollEnd) {
    travelled_ = 0;
    turned_ = false;
  }
  const bool sideways = std::abs(e->angleDelta().x()) > std::abs(e->angleDelta().y()) ||
                        std::abs(e->pixelDelta().x()) > std::abs(e->pixelDelta().y());
  if (!sideways || (e->modifiers() & Qt::ControlModifier)) {
    e->ignore();  // not a sideways swipe: on to the views around
    return;
  }
  e->accept();
  if (phase == Qt::ScrollMomentum || turned_) return;  // one page per gesture
  const int step = stepFor(e);
  if (step == 0) return;
  turned_ = phase != Qt::NoScrollPhase;
  if (turn(view_, step)) return;
  if (outer_ && turn(outer_->view(), step)) return;
  e->ignore();
}
