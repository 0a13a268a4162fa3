/*
 * Lays out a header that floats and snaps over a scrolling list. Each layout turns the list's
 * scroll offset into effectiveScrollOffset_, how far the header is scrolled away, and derives from
 * it the bar's height, the back button's visibility and the collapse fraction sent to the
 * listener. When scrolling stops part way, snap() animates that same offset to fully open or fully
 * closed, with a layout per frame. layout() must run before place(), which uses the height it
 * stored.
 */
#include "common/extension/sliver_app_bar.h"

#include <QPainter>
#include <QToolButton>

#include <cmath>

#include "platform/animation_controller.h"
#include "platform/page_keys.h"
#include "platform/scroll_view.h"

double SliverAppBarMath::maxExtent(double topInset, std::optional<double> expandedHeight) {
  // With no inset and no expanded height this is 46 + 48 = 94. An expanded height below that of
  // the tab bar is lifted to the minimum extent.
  return std::max(topInset + expandedHeight.value_or(kToolbarHeight + kBottomHeight), minExtent(topInset));
}

double SliverAppBarMath::collapseFraction(double shrinkOffset, double minExtent, double maxExtent) {
  // Equal extents would divide by zero below. With extents 48 and 94, a shrink of 23 leaves 71 and
  // gives 1 - 23 / 46 = 0.5.
  if (maxExtent <= minExtent) return 1.0;
  const double current = std::max(minExtent, maxExtent - shrinkOffset);
  return std::clamp(1 - (current - minExtent) / (maxExtent - minExtent), 0.0, 1.0);
}

double SliverAppBarMath::toolbarOpacity(double shrinkOffset, double maxExtent, double topInset) {
  const double visibleToolbar = maxExtent - shrinkOffset - topInset - kBottomHeight;
  return std::clamp(visibleToolbar / kToolbarHeight, 0.0, 1.0);
}

// The first layout, and scrolling on with the header already gone, take the list's offset as it
// is, which may far exceed maxExtent. When expanding, that surplus is cut first so the header
// reappears at once: effective 500, maximum 94 and a move from 500 to 480 give 94 - 20 = 74. When
// not expanding, a move towards the start leaves the header as it was.
double SliverAppBarMath::floatingOffset(double effective, std::optional<double> lastScrollOffset, double scrollOffset,
                                        double maxExtent, bool expanding) {
  if (!lastScrollOffset || (scrollOffset >= *lastScrollOffset && effective >= maxExtent)) return scrollOffset;
  double delta = *lastScrollOffset - scrollOffset;
  if (expanding) {
    effective = std::min(effective, maxExtent);
  } else {
    delta = std::min(delta, 0.0);
  }
  return std::clamp(effective - delta, 0.0, scrollOffset);
}

// --- AppBar --------------------------------------------------------------------------

AppBar::AppBar(QWidget* flexibleSpace, QWidget* bottom, QColor background, bool canGoBack, double topInset,
               QWidget* parent)
    : QWidget(parent), flexibleSpace_(flexibleSpace), bottom_(bottom), background_(background), topInset_(topInset) {
  // Parented first so that it stacks beneath the back button and the tab bar, since Qt puts later
  // siblings on top.
  if (flexibleSpace_) {
    flexibleSpace_->setParent(this);
    flexibleSpace_->setAccessibleName(QStringLiteral("header"));
  }
  if (canGoBack) {
    auto* back = new QToolButton(this);
    back->setText(QStringLiteral("arrow_back"));
    back->setFont(QFont(QStringLiteral("Material Icons")));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, &AppBar::backRequested);
    platform::PageKeys::backArrow(back);
    back_ = back;
  }
  if (bottom_) bottom_->setParent(this);
}

QSize AppBar::sizeHint() const { return {375, static_cast<int>(topInset_ + kPreferredHeight)}; }

void AppBar::setToolbarOpacity(double opacity) {
  toolbarOpacity_ = opacity;
  if (back_) back_->setVisible(opacity > 0);
  update();
}

void AppBar::resizeEvent(QResizeEvent*) {
  const int w = width(), h = height();
  const int bottom = static_cast<int>(SliverAppBarMath::kBottomHeight);
  if (flexibleSpace_) flexibleSpace_->setGeometry(0, 0, w, h);
  if (bottom_) bottom_->setGeometry(0, h - bottom, w, bottom);
  // The toolbar sits right above the tab bar and slides up under the status bar as it collapses.
  const int toolbar = static_cast<int>(SliverAppBarMath::kToolbarHeight);
  // The 40 px button is centred in the 46 px toolbar: y is 3 at height 94, and -43, out of view,
  // at height 48.
  if (back_) back_->setGeometry(4, h - bottom - toolbar + (toolbar - 40) / 2, 40, 40);
}

void AppBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), background_);
}

// --- SliverAppBar --------------------------------------------------------------------

SliverAppBar::SliverAppBar(Options options)
    : options_(std::move(options)),
      appBar_(new AppBar(options_.flexibleSpace, options_.bottom, options_.backgroundColor, options_.canGoBack,
                         options_.topInset)) {}

SliverAppBar::~SliverAppBar() { delete appBar_.data(); }

void SliverAppBar::attach() {
  if (appBar_) adopt(appBar_);
  platform::ScrollView* view = viewport();
  if (!view || snap_) return;
  snap_ = new platform::AnimationController(view, SliverAppBarMath::kSnapMs);
  QObject::connect(snap_, &platform::AnimationController::valueChanged, view, [this](double t) {
    effectiveScrollOffset_ = snapFrom_ + (snapTo_ - snapFrom_) * t;
    if (viewport()) viewport()->layoutNow();  // every frame of the snap is laid out
  });
  // Let go part way, the header snaps open or closed by the way the user last scrolled.
  QObject::connect(view, &platform::Scrollable::becameIdle, snap_, [this] { snap(); });
}

bool SliverAppBar::isSnapping() const { return snap_ && snap_->isAnimating(); }

void SliverAppBar::snap() {
  const double max = maxExtent();
  if (lastDirection_ == platform::ScrollDirection::idle) return;
  const double target = lastDirection_ == platform::ScrollDirection::forward ? 0.0 : max;
  // Cleared so that another idle signal without new user scrolling starts no second snap.
  lastDirection_ = platform::ScrollDirection::idle;
  if (effectiveScrollOffset_ >= max || std::abs(effectiveScrollOffset_ - target) < 0.5) return;
  snapFrom_ = effectiveScrollOffset_;
  snapTo_ = target;
  // snapFrom_ and snapTo_ are set before this because the valueChanged handler reads them.
  snap_->setValue(0);
  snap_->animateTo(1.0, SliverAppBarMath::kSnapMs, platform::Curve::easeOut);
}

platform::SliverGeometry SliverAppBar::layout(const platform::SliverConstraints& c) {
  const double min = minExtent(), max = maxExtent();
  const platform::ScrollDirection direction =
      viewport() ? viewport()->userScrollDirection() : platform::ScrollDirection::idle;
  if (direction != platform::ScrollDirection::idle) {
    lastDirection_ = direction;
    if (snap_ && snap_->isAnimating()) snap_->stop();  // the finger takes over
  }
  effectiveScrollOffset_ = SliverAppBarMath::floatingOffset(effectiveScrollOffset_, lastScrollOffset_, c.scrollOffset,
                                                            max, lastDirection_ == platform::ScrollDirection::forward);
  lastScrollOffset_ = c.scrollOffset;

  const double shrink = std::min(effectiveScrollOffset_, max);
  childExtent_ = std::max(min, max - shrink);
  // Past full collapse shrink stays at max, so the listener is not called again while the list
  // scrolls on.
  if (!lastShrink_ || *lastShrink_ != shrink) {
    lastShrink_ = shrink;
    if (appBar_) appBar_->setToolbarOpacity(SliverAppBarMath::toolbarOpacity(shrink, max, options_.topInset));
    if (options_.collapseListener) options_.collapseListener(SliverAppBarMath::collapseFraction(shrink, min, max));
  }

  platform::SliverGeometry g;
  // Keeps the bounds of the next clamp in order when less room than the minimum is left.
  const double minAllowed = std::min(min, c.remainingPaintExtent);
  const double paintExtent = std::clamp(max - effectiveScrollOffset_, minAllowed, c.remainingPaintExtent);
  g.scrollExtent = max;
  g.paintOrigin = std::min(c.overlap, 0.0);
  g.paintExtent = paintExtent;
  // Uses the list's own offset, not the floating one, so a header that floats back covers the
  // content instead of pushing it down: maximum 200, scroll offset 500 and effective offset 100
  // paint 100 but take up 0.
  g.layoutExtent = std::clamp(max - c.scrollOffset, 0.0, paintExtent);
  g.maxPaintExtent = max;
  g.cacheExtent = platform::cachedPart(c, 0, max);
  g.hasVisualOverflow = true;
  g.visible = paintExtent > 0;
  return g;
}

void SliverAppBar::place(double mainOffset, double crossOffset) {
  if (!appBar_) return;
  setChildGeometry(appBar_, mainOffset, crossOffset, childExtent_, constraints().crossAxisExtent);
}
