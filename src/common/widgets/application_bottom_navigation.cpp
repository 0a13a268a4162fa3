/*
 * Spreads a row of tab buttons over the bar, paints them, and turns a click into a new selected
 * index or a push of the sign-in route. A click runs tap(), which lets tapAction() decide and then
 * writes the shared observable; it leaves the buttons alone. Their look changes in the binding
 * made by the constructor, so a selection set from outside the bar takes the same path. An item
 * view holds its own selected flag and fade value, and its painting mixes the two icons from them.
 */
#include "common/widgets/application_bottom_navigation.h"

#include "common/routers/app_pages.h"
#include "common/values/app_theme.h"
#include "common/values/styles.h"
#include "common/widgets/corner_mark_widget.h"
#include "common/widgets/elided_label.h"
#include "common/widgets/material_icon.h"
#include "platform/animation_controller.h"
#include "platform/navigator.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTitleFontSize = 10;
constexpr int kIconTitleGap = 2;
constexpr int kShadowDepth = 3;
const QColor kSelectedTitle(0xF4, 0x43, 0x36);
const QColor kShadow(0, 0, 0, 0x14);

QFont titleFont() {
  QFont font;
  font.setPixelSize(kTitleFontSize);
  font.setBold(true);
  return font;
}

}  // namespace

// --- ApplicationBottomNavigation ----------------------------------------------------

double ApplicationBottomNavigation::itemWidth(double barWidth, int itemCount) {
  if (itemCount <= 0) return 0;
  // The row loses a margin on both sides before it is shared out: 375 wide with 4 items gives (375
  // - 16) / 4 = 89.75. A bar narrower than its margins gives 0, not a negative share.
  return std::max(0.0, barWidth - 2 * kSideMargin) / itemCount;
}

// The inset replaces the minimum margin when it is larger and is not added to it: 0 gives 6 + 50 =
// 56, 34 gives 84.
int ApplicationBottomNavigation::heightFor(int bottomInset) {
  return std::max(bottomInset, kMinBottomMargin) + kRowHeight;
}

ApplicationBottomNavigation::TapAction ApplicationBottomNavigation::tapAction(int index, int selected, bool needLogin,
                                                                              bool signedIn) {
  // Tested before the login rule, so a tap on the tab already shown does nothing even when that
  // tab needs a login and the user is signed out.
  if (index == selected) return TapAction::none;
  if (needLogin && !signedIn) return TapAction::signIn;
  return TapAction::select;
}

ApplicationBottomNavigation::ApplicationBottomNavigation(QList<ApplicationBottomNavigationItem> items,
                                                         platform::ObservableInt* selectedIndex,
                                                         std::function<void(int)> onTap,
                                                         std::function<bool()> isSignedIn, QWidget* parent)
    : QWidget(parent),
      items_(std::move(items)),
      selected_(selectedIndex),
      onTap_(std::move(onTap)),
      isSignedIn_(std::move(isSignedIn)) {
  setObjectName(QStringLiteral("ApplicationBottomNavigation"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(heightFor(bottomInset_));
  for (int i = 0; i < items_.size(); ++i) {
    auto* button = new ApplicationBottomNavigationItemView(items_[i], this);
    connect(button, &QAbstractButton::clicked, this, [this, i] { tap(i); });
    buttons_.append(button);
  }
  if (selected_) {
    bool first = true;
    // The flag lives in the lambda's own copy, hence mutable: the first call sets the look at full
    // strength, later calls fade.
    selected_->bind(this, [this, first](int index) mutable {
      for (int i = 0; i < buttons_.size(); ++i) {
        // The cast holds because the loop above is what fills buttons_, and it appends this type
        // alone.
        auto* view = static_cast<ApplicationBottomNavigationItemView*>(buttons_[i]);
        view->setSelected(i == index, /*animate=*/!first);  // the first look does not fade
      }
      first = false;
    });
  }
  layoutItems();
}

// An index outside the row gives null, through QList::value().
QAbstractButton* ApplicationBottomNavigation::itemButton(int index) const { return buttons_.value(index); }

void ApplicationBottomNavigation::setBottomInset(int inset) {
  bottomInset_ = std::max(0, inset);
  setFixedHeight(heightFor(bottomInset_));
  layoutItems();
}

void ApplicationBottomNavigation::tap(int index) {
  // selected_ is a guarded pointer: once the owner's observable is gone, taps are ignored.
  if (index < 0 || index >= items_.size() || !selected_) return;
  // Without a callback the user counts as signed out, so login-only tabs lead to the sign-in
  // route.
  const bool signedIn = isSignedIn_ && isSignedIn_();
  switch (tapAction(index, selected_->value(), items_[index].needLogin, signedIn)) {
    case TapAction::none:
      return;
    case TapAction::signIn: {
      platform::Navigator* navigator = platform::Navigator::of(this);
      if (!navigator) navigator = platform::Navigator::root();
      if (navigator) navigator->pushNamed(AppRoutes::signIn);
      return;
    }
    case TapAction::select:
      // The index is set before the callback runs, so onTap_ already finds the new selection in
      // place.
      selected_->set(index);
      if (onTap_) onTap_(index);
      return;
  }
}

QSize ApplicationBottomNavigation::sizeHint() const { return {375, heightFor(bottomInset_)}; }

void ApplicationBottomNavigation::resizeEvent(QResizeEvent*) { layoutItems(); }

void ApplicationBottomNavigation::layoutItems() {
  const double share = itemWidth(width(), static_cast<int>(buttons_.size()));
  const int bottom = std::max(bottomInset_, kMinBottomMargin);
  // With the height from heightFor() this is 50 - 6 = 44 for any inset: a larger inset adds room
  // below the buttons and does not stretch them.
  const int itemHeight = std::max(0, height() - kTopMargin - bottom);
  for (int i = 0; i < buttons_.size(); ++i) {
    // Edges rounded from the exact shares, so the row adds up to the bar's width.
    const int left = static_cast<int>(std::lround(kSideMargin + i * share));
    // The same formula gives the next item's left edge, so neighbours neither gap nor overlap.
    // Four items on a 375 bar get the edges 8, 98, 188, 277 and 367, thus widths of 90, 90, 89 and
    // 90.
    const int right = static_cast<int>(std::lround(kSideMargin + (i + 1) * share));
    buttons_[i]->setGeometry(left, kTopMargin, right - left, itemHeight);
  }
}

void ApplicationBottomNavigation::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  // The shadow is painted inside the bar's own top rows, since a widget cannot paint beyond its
  // rectangle.
  QLinearGradient shadow(0, 0, 0, kShadowDepth);
  shadow.setColorAt(0, kShadow);
  shadow.setColorAt(1, Qt::transparent);
  painter.fillRect(QRect(0, 0, width(), kShadowDepth), shadow);
}

// --- ApplicationBottomNavigationItemView ---------------------------------------------

ApplicationBottomNavigationItemView::ApplicationBottomNavigationItemView(const ApplicationBottomNavigationItem& item,
                                                                         QWidget* parent)
    : QAbstractButton(parent),
      item_(item),
      fade_(new platform::AnimationController(this, ApplicationBottomNavigation::kCrossFadeMs)) {
  setObjectName(QStringLiteral("ApplicationBottomNavigationItem"));
  setAccessibleName(item_.title);
  setText(item_.title);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  connect(fade_, &platform::AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
  // The offset 0 is a placeholder until resizeEvent() knows the item's width.
  if (item_.badge) badge_ = new CornerMarkListenableWidget(item_.badge, 0, this);
}

void ApplicationBottomNavigationItemView::setSelected(bool selected, bool animate) {
  // A repeated state must not restart a fade that is still running.
  if (selected == selected_) return;
  selected_ = selected;
  // Becoming selected fades the active icon in; leaving the selection switches at once.
  fade_->setValue(selected && !animate ? 1.0 : 0.0);
  // The value was just put to 0, so the fade runs its whole length.
  if (selected && animate)
    fade_->animateTo(1.0, ApplicationBottomNavigation::kCrossFadeMs, platform::Curve::decelerate);
  // The title's colour depends on selected_ and not on the fade, so a repaint is asked for here in
  // any case.
  update();
}

double ApplicationBottomNavigationItemView::activeOpacity() const { return selected_ ? fade_->value() : 0.0; }

void ApplicationBottomNavigationItemView::resizeEvent(QResizeEvent*) {
  // Counted from the item's centre: a width of 90 puts the badge at 45 + 6 = 51.
  if (badge_) badge_->setLeftOffset(width() / 2 + ApplicationBottomNavigation::kBadgeOffset);
}

void ApplicationBottomNavigationItemView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QColor themeColour = AppTheme::light().text;
  const QFont title = titleFont();
  const QFontMetrics titleMetrics(title);
  const int icon = ApplicationBottomNavigation::kIconSize;
  // The Chinese titles come from the taller CJK face: the box is as high as their line.
  const int titleHeight = TextMetrics::lineHeight(title);
  const int column = icon + kIconTitleGap + titleHeight;
  // Icon, gap and title are centred as one block; in an item too low for them the block starts at
  // 0 and is cut at the bottom.
  const int top = std::max(0, (height() - column) / 2);
  const QRect iconBox((width() - icon) / 2, top, icon, icon);

  const double active = activeOpacity();
  // The two icons share the opacity: at 0.25 the plain one is painted at 0.75 and the active one
  // at 0.25. At either end of the fade one of them is skipped.
  if (active < 1.0) {
    painter.setOpacity(1.0 - active);
    MaterialIcon::paint(painter, iconBox, item_.icon, themeColour, icon);
  }
  if (active > 0.0) {
    painter.setOpacity(active);
    MaterialIcon::paint(painter, iconBox, item_.activeIcon, themeColour, icon);
  }
  // Back to full opacity, or the title would fade with the icon painted last.
  painter.setOpacity(1.0);

  painter.setFont(title);
  painter.setPen(selected_ ? kSelectedTitle : themeColour);
  // QRect::bottom() is the last row inside the box, hence the extra 1 before the gap.
  const QRect titleBox(0, iconBox.bottom() + 1 + kIconTitleGap, width(), titleHeight);
  painter.drawText(titleBox, Qt::AlignHCenter | Qt::AlignTop, elidedLine(item_.title, titleMetrics, width()));
}
