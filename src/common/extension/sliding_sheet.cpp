/*
 * Slides a panel up from the bottom of its parent over a backdrop that darkens with it. One
 * animation value, from 0 (closed) to 1 (open), is the source of the panel's height, the
 * backdrop's alpha and whether the page beneath gets the mouse; each change of it runs place().
 * Drags set the value directly, while releases, Escape and the controller's calls start a fling
 * from wherever it stands. A second piece of state, scrolling_, decides whether a drag on the open
 * panel moves the content's list or the sheet. The controller does nothing until a sheet has been
 * constructed with it.
 */
#include "common/extension/sliding_sheet.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "platform/animation_controller.h"
#include "platform/page_keys.h"
#include "platform/scroll_controller.h"
#include "platform/scroll_view.h"
#include "platform/widget_watch.h"

// The tests run in order of precedence, and the half-way rule at the end decides slow releases.
// The fling velocity is in sheet heights, with the sign turned because y grows downwards: vy =
// -1200 over a height of 600 gives +2.0, which opens.
SlidingSheetRules::ReleaseDecision SlidingSheetRules::onRelease(double fraction, double vy, double openHeight,
                                                                bool animating, bool scrolling) {
  if (animating) return {};
  if (fraction == 1.0 && scrolling) return {};  // the gesture scrolled the list
  if (std::abs(vy) >= kFlingVelocity && openHeight > 0) return {Release::fling, -vy / openHeight};
  // Exactly half open counts as closed.
  return {fraction > 0.5 ? Release::open : Release::close, 0};
}

// A downward dy closes: 60 px on a height of 600 takes 1.0 to 0.9. The clamp holds the sheet at
// its ends however far the finger goes on.
double SlidingSheetRules::fractionAfterMove(double fraction, double dy, double openHeight) {
  if (openHeight <= 0) return fraction;
  return std::clamp(fraction - dy / openHeight, 0.0, 1.0);
}

// Answers nothing when the move should leave the flag as it is: the sheet is partly open, no list
// is attached, or the list is away from its top.
std::optional<bool> SlidingSheetRules::scrollingAfterMove(double fraction, bool listAttached, double listOffset,
                                                          double dy) {
  if (fraction != 1.0 || !listAttached || listOffset > 0) return std::nullopt;
  return dy < 0;  // up: the list scrolls; down: the sheet follows the finger
}

// --- controller -------------------------------------------------------------

QCoro::Task<> SlidingSheetController::open() {
  QPointer<SlidingSheet> sheet = sheet_;
  if (!sheet) co_return;
  sheet->animation()->fling(1.0);
  co_await sheet->animation()->whenDone();
}

QCoro::Task<> SlidingSheetController::close() {
  QPointer<SlidingSheet> sheet = sheet_;
  if (!sheet) co_return;
  sheet->animation()->fling(-1.0);
  co_await sheet->animation()->whenDone();
}

// Flings to closed before turning visible, so the sheet comes back as a closed one and not at the
// height it had when hidden. The local QPointer is tested again after the await because the sheet
// may be destroyed while the slide runs.
QCoro::Task<> SlidingSheetController::show() {
  QPointer<SlidingSheet> sheet = sheet_;
  if (!sheet) co_return;
  sheet->animation()->fling(-1.0);
  co_await sheet->animation()->whenDone();
  if (sheet) sheet->setSheetVisible(true);
}

// The reverse order of a plain hide: the slide down finishes first, so it is still seen, and then
// the sheet turns invisible.
QCoro::Task<> SlidingSheetController::hide() {
  QPointer<SlidingSheet> sheet = sheet_;
  if (!sheet) co_return;
  sheet->animation()->fling(-1.0);
  co_await sheet->animation()->whenDone();
  if (sheet) sheet->setSheetVisible(false);
}

// A sheet still in motion does not count as open, even if its value already stands at 1.0.
bool SlidingSheetController::isPanelOpen() const {
  return sheet_ && sheet_->openFraction() == 1.0 && !sheet_->animation()->isAnimating();
}

void SlidingSheetController::setScrollingEnabled(bool enabled) {
  if (sheet_) sheet_->setScrollingEnabled(enabled);
}

// --- sheet -------------------------------------------------------------------

namespace {

constexpr int kSheetRadius = 8;
constexpr int kShadowBlur = 8;

// The surface: white, top corners rounded.
class PanelSurface : public QWidget {
 public:
  PanelSurface(QWidget* parent, bool render) : QWidget(parent), render_(render) {}
  void setRender(bool render) {
    render_ = render;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!render_) return;
    QPainter p(this);
    const QRectF r = rect();
    // The body is a plain rectangle; only the band of the rounded corners needs
    // antialiased filling, which over the whole surface would cost each frame.
    p.fillRect(r.adjusted(0, kSheetRadius, 0, 0), Qt::white);
    // Leaves a band 9 px high: for a height of 600 the bottom edge moves by 8 + 1 - 600 = -591.
    // Its last row overlaps the plain body, which starts at 8, so no seam shows.
    p.setClipRect(r.adjusted(0, 0, 0, kSheetRadius + 1 - r.height()));
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const double radius = kSheetRadius;
    path.moveTo(r.left(), r.bottom() + 1);
    path.lineTo(r.left(), r.top() + radius);
    path.quadTo(r.left(), r.top(), r.left() + radius, r.top());
    path.lineTo(r.right() + 1 - radius, r.top());
    path.quadTo(r.right() + 1, r.top(), r.right() + 1, r.top() + radius);
    path.lineTo(r.right() + 1, r.bottom() + 1);
    path.closeSubpath();
    p.fillPath(path, Qt::white);
  }

 private:
  bool render_;
};

}  // namespace

SlidingSheet::SlidingSheet(SlidingSheetController* controller, const PanelBuilder& panelBuilder, double maxHeight,
                           QWidget* parent, Options options)
    : QWidget(parent),
      options_(options),
      maxHeight_(maxHeight),
      animation_(new platform::AnimationController(this, SlidingSheetRules::kDurationMs)),
      scrollController_(new platform::ScrollController(this)),
      panel_(new PanelSurface(this, options.renderPanelSheet)) {
  if (controller) controller->sheet_ = this;
  panel_->setObjectName(QStringLiteral("slidingSheetPanel"));
  setContent(panelBuilder);
  adoptBar();
  connect(animation_, &platform::AnimationController::valueChanged, this, &SlidingSheet::place);
  connect(scrollController_, &platform::ScrollController::changed, this, [this](double offset) {
    // Once the list has been scrolled, drags scroll it until it is back at its top.
    if (options_.isDraggable && offset >= 0 && !scrolling_) {
      scrolling_ = true;
      applyScrolling();
    }
  });
  platform::PointerRouter::attach(this, this);
  // Escape closes the sheet where a tap on its backdrop would.
  new platform::BackHandler(this, platform::PageLayer::sheet, [this] {
    if (!visible_ || openFraction() <= 0 || !options_.backdropTapClosesPanel) return false;
    animation_->fling(-1.0);
    return true;
  });
  if (parent) {
    platform::WidgetWatch::onResize(parent, this, [this, parent] {
      // After a move to another parent, resizes of the old one must not set the geometry.
      if (parentWidget() != parent) return;
      setGeometry(parent->rect());
      place();
    });
    setGeometry(parent->rect());
  }
  place();
}

double SlidingSheet::openFraction() const { return animation_->value(); }

void SlidingSheet::setMaxHeight(double height) {
  maxHeight_ = height;
  place();
}

// The sheet owns its bar: one that the new options replace is deleted, while passing the same bar
// again keeps it.
void SlidingSheet::setOptions(Options options) {
  if (bar_ && bar_ != options.bar) {
    bar_->hide();
    bar_->deleteLater();
  }
  options_ = options;
  // The cast holds because the constructor makes panel_ a PanelSurface.
  static_cast<PanelSurface*>(panel_)->setRender(options_.renderPanelSheet);
  // Ends a panel drag under way: its later moves and its release no longer match a pointer and are
  // ignored.
  if (!options_.isDraggable) panelPointer_.reset();
  adoptBar();
  applyScrolling();
  place();
}

void SlidingSheet::setContent(const PanelBuilder& panelBuilder) {
  if (content_) {
    content_->hide();
    content_->deleteLater();
  }
  content_ = panelBuilder ? panelBuilder(scrollController_, panel_) : nullptr;
  if (content_) {
    content_->setParent(panel_);
    content_->show();
  }
  // Has to follow the builder, since a list newly attached to scrollController_ does not yet have
  // the present scrolling state.
  applyScrolling();
  place();
}

void SlidingSheet::adoptBar() {
  bar_ = options_.bar;
  if (bar_) {
    bar_->setParent(this);
    // Needed because QWidget::setParent hides the widget it moves.
    bar_->show();
  }
}

void SlidingSheet::setScrollingEnabled(bool enabled) {
  scrolling_ = enabled;
  applyScrolling();
}

void SlidingSheet::applyScrolling() {
  // While the sheet follows the finger, the content's list does not scroll.
  if (platform::Scrollable* list = scrollController_->position()) {
    list->setUserScrollEnabled(scrolling_ || !options_.isDraggable);
  }
}

void SlidingSheet::setSheetVisible(bool visible) {
  visible_ = visible;
  place();
}

QRect SlidingSheet::panelRect() const {
  const int h = static_cast<int>(std::lround(openFraction() * maxHeight_));
  return QRect(0, height() - h, width(), h);
}

// Derives the whole layout afresh from the fraction, visible_ and the bar, so any change to these
// must be followed by a call to it.
void SlidingSheet::place() {
  const double fraction = openFraction();
  panel_->setVisible(visible_);
  panel_->setGeometry(panelRect());
  // The content keeps its full height while the panel around it clips it, so it is not laid out
  // again on each frame of a slide.
  if (content_) content_->setGeometry(0, 0, width(), static_cast<int>(std::lround(maxHeight_)));
  if (bar_) {
    bar_->setVisible(visible_);
    const QSize size = bar_->sizeHint().boundedTo(QSize(width(), height()));
    bar_->setGeometry((width() - size.width()) / 2, 0, size.width(), size.height());
  }
  // Closed, the backdrop has no colour and lets pointers through to the page.
  if (fraction == 0.0) {
    if (bar_ && visible_) {
      setAttribute(Qt::WA_TransparentForMouseEvents, false);
      // The bar must still take clicks, so the widget stays open to the mouse but is cut down to
      // the bar's area; clicks elsewhere reach the page.
      setMask(bar_->geometry());
    } else {
      setAttribute(Qt::WA_TransparentForMouseEvents, true);
    }
  } else {
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // Without this a mask left from the closed state would clip the backdrop and panel to the bar.
    clearMask();
  }
  update();
}

void SlidingSheet::paintEvent(QPaintEvent*) {
  const double fraction = openFraction();
  if (fraction <= 0) return;
  QPainter p(this);
  const QColor backdrop(0, 0, 0, static_cast<int>(std::lround(255 * SlidingSheetRules::kBackdropOpacity * fraction)));
  // With no opaque surface drawn, the backdrop can show through the panel's area as well, so all
  // of it is filled.
  if (!(options_.renderPanelSheet && visible_)) {
    p.fillRect(rect(), backdrop);
    return;
  }
  // The surface spans the full width and is opaque below its rounded corners, so the
  // backdrop and the shadow are only seen in the band above that: painting only there
  // keeps each frame of the slide cheap.
  const QRect r = panelRect();
  const QRect seen(0, 0, width(), r.top() + kSheetRadius);
  p.fillRect(seen, backdrop);
  // One soft shadow around the surface: black at 25 %, blur radius 8.
  p.setClipRect(seen.intersected(QRect(0, r.top() - kShadowBlur, width(), kShadowBlur + kSheetRadius)));
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // Eight nested shapes of alpha 8 add up: a pixel next to the surface lies under all eight, one 8
  // px away under a single one, which makes the fade.
  p.setBrush(QColor(0, 0, 0, 64 / kShadowBlur));
  for (int i = kShadowBlur; i >= 1; --i) {
    p.drawRoundedRect(QRectF(r).adjusted(-i, -i, i, i), kSheetRadius + i, kSheetRadius + i);
  }
}

// The panel is tested before the bar, and the bar before the backdrop. Both kinds of press share
// tracker_, so each resets it to keep samples of an earlier gesture out of the release velocity.
platform::PointerHandler::Role SlidingSheet::pointerDown(const platform::PointerEvent& event) {
  const QPoint at = event.position.toPoint();
  if (!visible_ && openFraction() == 0) return Role::none;
  if (visible_ && panelRect().contains(at)) {
    if (!options_.isDraggable) return Role::none;
    panelPointer_ = event.pointer;
    tracker_.reset();
    tracker_.addPosition(event.timeMs, event.position);
    return Role::listener;
  }
  if (bar_ && bar_->isVisible() && bar_->geometry().contains(at)) return Role::none;
  if (openFraction() == 0.0) return Role::none;
  backdropPointer_ = event.pointer;
  backdropPress_ = event.position;
  backdropDragging_ = false;
  tracker_.reset();
  tracker_.addPosition(event.timeMs, event.position);
  return Role::competitor;
}

void SlidingSheet::pointerMove(const platform::PointerEvent& event) {
  if (backdropPointer_ == event.pointer) {
    tracker_.addPosition(event.timeMs, event.position);
    // Below the slop the press remains a tap. Past it the pointer is claimed, but the sheet does
    // not follow a backdrop drag; just its direction at release counts.
    if (!backdropDragging_ && std::abs(event.position.y() - backdropPress_.y()) > platform::PointerRouter::kTouchSlop) {
      platform::PointerRouter::instance().claim(event.pointer, this);
      backdropDragging_ = true;
    }
    return;
  }
  if (panelPointer_ != event.pointer) return;
  tracker_.addPosition(event.timeMs, event.position);
  const double dy = event.delta.y();
  platform::Scrollable* list = scrollController_->position();
  // The flag is settled before the value moves, so one move can do both: fully open with the list
  // at its top, 60 px down clears the flag and, with maxHeight_ 600, sets 0.9 at once. Below 1.0
  // the flag then stays cleared until the sheet is fully open again and the finger moves up.
  if (const auto flag =
          SlidingSheetRules::scrollingAfterMove(openFraction(), list != nullptr, list ? list->pixels() : 0.0, dy)) {
    setScrollingEnabled(*flag);
  }
  if (!scrolling_) animation_->setValue(SlidingSheetRules::fractionAfterMove(openFraction(), dy, maxHeight_));
}

void SlidingSheet::pointerUp(const platform::PointerEvent& event) {
  if (backdropPointer_ == event.pointer) {
    tracker_.addPosition(event.timeMs, event.position);
    backdropPointer_.reset();
    const bool downwards = tracker_.velocity().y() > 0;
    // A tap closes, and so does a drag released while moving down; one released moving up or at
    // rest leaves the sheet alone.
    if (options_.backdropTapClosesPanel && (!backdropDragging_ || downwards)) animation_->fling(-1.0);
    return;
  }
  if (panelPointer_ != event.pointer) return;
  panelPointer_.reset();
  tracker_.addPosition(event.timeMs, event.position);
  const auto decision = SlidingSheetRules::onRelease(openFraction(), tracker_.velocity().y(), maxHeight_,
                                                     animation_->isAnimating(), scrolling_);
  switch (decision.action) {
    case SlidingSheetRules::Release::ignore:
      break;
    case SlidingSheetRules::Release::fling:
      animation_->fling(decision.flingVelocity);
      break;
    case SlidingSheetRules::Release::open:
      animation_->fling(1.0);
      break;
    case SlidingSheetRules::Release::close:
      animation_->fling(-1.0);
      break;
  }
}

// Forgets the pointer without a release decision, so a cancelled gesture starts no fling.
void SlidingSheet::pointerCancel(const platform::PointerEvent& event) {
  if (backdropPointer_ == event.pointer) backdropPointer_.reset();
  if (panelPointer_ == event.pointer) panelPointer_.reset();
}
