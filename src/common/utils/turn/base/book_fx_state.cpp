/*
 * Turns pointer events, taps and jumps into page turns. A drag moves the position directly; its
 * release, or a tap, starts the animation, whose ticks move the position until complete lays it
 * back at rest. The controller's idle flag is off from the first accepted drag movement or tap
 * until settle. The index steps at the start of a backward turn but at the end of a forward one,
 * so in both the moving page is the current index.
 */
#include "common/utils/turn/base/book_fx_state.h"

#include <QVariantAnimation>

#include <cmath>

#include "common/utils/turn/base/position.h"
#include "common/utils/turn/base/turn_controller.h"
#include "common/utils/turn/base/turn_way.h"
#include "platform/clock.h"

// Other members are initialised from way_, so way must not be null and way_ must stay declared
// before them.
BookFxState::BookFxState(TurnController* controller, std::unique_ptr<TurnWay> way, TurnItemBuilder* itemBuilder,
                         Callbacks callbacks, QWidget* pageParent, QObject* parent)
    : QObject(parent),
      controller_(controller),
      way_(std::move(way)),
      cache_(controller, itemBuilder, pageParent),
      callbacks_(std::move(callbacks)),
      size_(way_->size()),
      currentA_(way_->nextTapPoint()),
      position_(way_->createPosition()),
      animation_(new QVariantAnimation(this)) {
  animation_->setStartValue(0.0);
  animation_->setEndValue(1.0);
  animation_->setEasingCurve(QEasingCurve::Linear);
  animation_->setDuration(platform::Clock::timerMs(kTurnMs));
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { tick(v.toDouble()); });
  connect(animation_, &QAbstractAnimation::finished, this, &BookFxState::complete);
  connect(position_.get(), &Position::changed, this, &BookFxState::changed);
  if (controller_) connect(controller_, &TurnController::changed, this, &BookFxState::onJump);
  rebuild();
}

BookFxState::~BookFxState() = default;

// A missing controller counts as busy, so callers may use controller_ once this has returned
// false. A drag under way is neither busy nor at rest.
bool BookFxState::busy() const {
  return animation_->state() == QAbstractAnimation::Running || !controller_ || controller_->disabled();
}

bool BookFxState::atRest() const {
  return animation_->state() != QAbstractAnimation::Running && (!controller_ || controller_->idle());
}

// At width 400, presses at x 9 and 391 are in the zone, 10 and 390 are not.
bool BookFxState::inEdgeZone() const { return downPos_.x() < kEdge || downPos_.x() > size_.width() - kEdge; }

void BookFxState::onPointerDown(QPointF local) { downPos_ = local; }

void BookFxState::onPointerMove(QPointF local) {
  if (busy() || inEdgeZone()) return;
  const double w = size_.width();
  const double h = size_.height();
  const double x = local.x();
  const double y = local.y();
  if (x < 0 || x >= w || y < 0 || y >= h) return;
  const QPointF d = downPos_;
  // The distance counts only until the turn starts; after that small movements are followed too.
  if (controller_->idle() && std::fabs(x - d.x()) < kDragStart) return;

  // Set before the checks below, so a refused drag back on the first page leaves -1 and
  // onPointerUp toggles the panel rather than turning.
  direction_ = x > d.x() ? -1 : 0;
  if (direction_ == -1 && controller_->idle() && controller_->index() == 0) return;
  if (direction_ == 0 && controller_->index() >= controller_->total() - 1) return;

  // A drag from the upper or lower band right of the left third curls the page
  // under the finger; any other drag pulls along the bottom edge.
  const bool underFinger = d.x() >= w / 3 && (d.y() <= h / 3 || d.y() >= 2 * h / 3);
  // On a 400 by 600 page a press at (300, 50) follows the finger, while one at (300, 300) gives
  // (x, 599).
  currentA_ = underFinger ? local : QPointF(x, h - 1);
  position_->setPosition(currentA_, d);

  if (controller_->idle()) {
    controller_->setIdle(false);
    // The previous page becomes the one being moved, the old one lies beneath.
    if (direction_ == -1) {
      controller_->setIndex(controller_->index() - 1);
      rebuild();
    }
    // The position moved while the controller was still idle, so a forward drag needs this signal
    // to show that a turn is under way.
    emit changed();
  }
}

void BookFxState::onPointerUp(QPointF) {
  if (busy() || inEdgeZone()) return;
  const double w = size_.width();
  const QPointF d = downPos_;
  // Still idle means no drag was accepted. At width 300 a press below x 100 turns back, one above
  // 200 turns forward, and one between toggles the panel.
  if (controller_->idle()) {
    if (d.x() < w / 3 && direction_ != -1) {
      tapTurn(false);
    } else if (d.x() > 2 * w / 3 && direction_ != -1) {
      tapTurn(true);
    } else {
      direction_ = 0;
      if (callbacks_.panelCallback) callbacks_.panelCallback(true);
    }
    return;
  }
  if (direction_ == -1) {
    // The direction of the last accepted movement decides, not the distance.
    forward_ = false;
    // The controller is not idle here, so previous leaves the index alone: a backward drag has
    // already stepped it.
    previous(false);
  } else {
    forward_ = true;
    // A backward drag released left of its down point also lands here: index 5 became 4 when it
    // started, and complete makes it 5 again.
    next(false);
  }
  direction_ = 0;
  if (callbacks_.panelCallback) callbacks_.panelCallback(false);
}

void BookFxState::tapTurn(bool forwards) {
  if (busy() || !controller_->idle()) return;
  forward_ = forwards;
  if (forwards) {
    next(true);
  } else {
    previous(true);
  }
  direction_ = 0;
  if (callbacks_.panelCallback) callbacks_.panelCallback(false);
}

void BookFxState::next(bool tap) {
  if (controller_->index() + 1 >= controller_->total()) {
    // The items shrank under a drag: lay the page back rather than stay mid-turn.
    if (!controller_->idle()) settle();
    return;
  }
  if (tap) {
    currentA_ = way_->nextTapPoint();
    downPos_ = currentA_;
  }
  controller_->setIdle(false);
  // Announced as the turn starts, while the index itself waits for complete.
  if (callbacks_.onPageChanged) callbacks_.onPageChanged(controller_->index() + 1);
  startAnimation();
}

void BookFxState::previous(bool tap) {
  // Index 0 with a turn under way must still go on, as the drag may have just stepped back to the
  // first page.
  if (controller_->index() == 0 && controller_->idle()) return;
  if (tap) {
    currentA_ = way_->previousTapPoint();
    // One unit left of the start, so that the cover position reads the movement as backward. At
    // width 400 the start is -400 and the down point -401, so the page's offset runs from -399 to
    // 0.
    downPos_ = QPointF(currentA_.x() - 1, 0);
  }
  if (controller_->idle()) {
    controller_->setIndex(controller_->index() - 1);
    controller_->setIdle(false);
    rebuild();
  }
  if (callbacks_.onPageChanged) callbacks_.onPageChanged(controller_->index());
  startAnimation();
}

void BookFxState::startAnimation() {
  animation_->stop();
  animation_->setDuration(platform::Clock::timerMs(kTurnMs));
  // The first frame is placed now, so that nothing shows the page at rest first.
  tick(0);
  animation_->start();
  emit changed();
}

void BookFxState::tick(double t) {
  if (forward_) {
    position_->setPositionByAnimationGo(currentA_, downPos_, t);
  } else {
    position_->setPositionByAnimationBack(currentA_, downPos_, t);
  }
}

void BookFxState::complete() {
  settle();
  // A backward turn has already stepped its index.
  if (forward_ && controller_) {
    controller_->setIndex(controller_->index() + 1);
    rebuild();
  }
}

void BookFxState::settle() {
  // The corner is the curl's rest point, and for the cover it gives offset width - 0 - width = 0.
  position_->setPosition(QPointF(size_.width(), size_.height()), QPointF(0, 0));
  if (controller_) controller_->setIdle(true);
  emit changed();
}

void BookFxState::onJump() {
  if (busy()) return;
  const int target = controller_->targetIndex();
  // A target equal to the index or outside 0 to total - 1 is dropped, so with no pages no jump
  // passes.
  if (target == controller_->index() || target < 0 || target > controller_->total() - 1) return;
  controller_->setIndex(target);
  rebuild();
}

void BookFxState::updateWay(std::unique_ptr<TurnWay> way) {
  if (!way) return;
  // Compared before the move below, which leaves way empty.
  const bool sameKind = way->kind() == way_->kind();
  if (!(*way == *way_)) {
    way_ = std::move(way);
    size_ = way_->size();
    currentA_ = way_->nextTapPoint();
    position_ = way_->createPosition();
    connect(position_.get(), &Position::changed, this, &BookFxState::changed);
  }
  if (sameKind) cache_.release();
  rebuild();
}

void BookFxState::rebuild() {
  if (controller_) cache_.builder(controller_->index());
  emit changed();
}
