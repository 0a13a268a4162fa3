#pragma once
// The bottom navigation bar of the main screen: one item per tab page, the
// selected one with its active icon and a red title, an optional count badge,
// and tabs that only a signed-in user may enter.

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "common/widgets/application_bottom_navigation_item.h"
#include "platform/observable.h"

namespace platform {
class AnimationController;
}
class CornerMarkListenableWidget;

class ApplicationBottomNavigation : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kIconSize = 24;
  static constexpr int kSideMargin = 8;
  static constexpr int kTopMargin = 6;
  static constexpr int kMinBottomMargin = 6;
  static constexpr int kRowHeight = 50;
  static constexpr int kCrossFadeMs = 1000;
  static constexpr int kBadgeOffset = 6;  // right of the item's centre

  // Each item's share of the row.
  static double itemWidth(double barWidth, int itemCount);
  static int heightFor(int bottomInset);

  enum class TapAction { none, signIn, select };
  static TapAction tapAction(int index, int selected, bool needLogin, bool signedIn);

  // `onTap` moves the pages to a newly selected index; `isSignedIn` tells whether
  // login-only tabs may be entered (else "/sign_in" opens).
  ApplicationBottomNavigation(QList<ApplicationBottomNavigationItem> items, platform::ObservableInt* selectedIndex,
                              std::function<void(int)> onTap, std::function<bool()> isSignedIn,
                              QWidget* parent = nullptr);

  const QList<ApplicationBottomNavigationItem>& items() const { return items_; }
  // The item's button, for the views that point at it.
  QAbstractButton* itemButton(int index) const;
  // The safe-area inset under the bar (none on the desktop).
  void setBottomInset(int inset);
  int bottomInset() const { return bottomInset_; }

  void tap(int index);

  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void layoutItems();

  QList<ApplicationBottomNavigationItem> items_;
  QPointer<platform::ObservableInt> selected_;
  std::function<void(int)> onTap_;
  std::function<bool()> isSignedIn_;
  QList<QAbstractButton*> buttons_;
  int bottomInset_ = 0;
};

// One item: the icon above the title; becoming selected cross-fades to the active icon.
class ApplicationBottomNavigationItemView : public QAbstractButton {
  Q_OBJECT
 public:
  ApplicationBottomNavigationItemView(const ApplicationBottomNavigationItem& item, QWidget* parent);

  void setSelected(bool selected, bool animate = true);
  bool isSelected() const { return selected_; }
  // How far the active icon has faded in, 0 to 1.
  double activeOpacity() const;
  CornerMarkListenableWidget* badge() const { return badge_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  ApplicationBottomNavigationItem item_;
  bool selected_ = false;
  platform::AnimationController* fade_;
  CornerMarkListenableWidget* badge_ = nullptr;
};
