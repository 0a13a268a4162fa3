#pragma once
// The home page's header: a collapsing app bar, always pinned, floating and snapping,
// that shrinks as the page scrolls until only its channel tab bar is left, and tells a
// listener how far it has collapsed on every frame.

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "platform/scroll_notification.h"
#include "platform/sliver.h"

namespace platform {
class AnimationController;
}

struct SliverAppBarMath {
  static constexpr double kToolbarHeight = 46.0;
  static constexpr double kBottomHeight = 48.0;  // the tab bar
  static constexpr int kSnapMs = 200;

  static double minExtent(double topInset) { return kBottomHeight + topInset; }
  // Without an expanded height, the toolbar and the tab bar.
  static double maxExtent(double topInset, std::optional<double> expandedHeight);
  // 0 fully expanded, 1 collapsed to the tab bar. A header that cannot collapse
  // (maximum = minimum) counts as collapsed.
  static double collapseFraction(double shrinkOffset, double minExtent, double maxExtent);
  // The toolbar fades as the part of it still in view shrinks.
  static double toolbarOpacity(double shrinkOffset, double maxExtent, double topInset);
  // How far the floating header is scrolled away, after the list moved from lastScrollOffset
  // to scrollOffset; it comes back at once when the user scrolls towards the start.
  static double floatingOffset(double effective, std::optional<double> lastScrollOffset, double scrollOffset,
                               double maxExtent, bool expanding);
};

// The app bar that the header builds: no title and no actions, the back button when its
// page can go back, the flexible space behind, the tab bar at the bottom.
class AppBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kPreferredHeight = SliverAppBarMath::kToolbarHeight + SliverAppBarMath::kBottomHeight;

  AppBar(QWidget* flexibleSpace, QWidget* bottom, QColor background, bool canGoBack, double topInset,
         QWidget* parent = nullptr);
  void setToolbarOpacity(double opacity);
  double toolbarOpacity() const { return toolbarOpacity_; }
  QWidget* bottom() const { return bottom_; }
  QWidget* flexibleSpace() const { return flexibleSpace_; }
  QWidget* backButton() const { return back_; }
  QSize sizeHint() const override;

 signals:
  void backRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPointer<QWidget> flexibleSpace_;
  QPointer<QWidget> bottom_;
  QWidget* back_ = nullptr;
  QColor background_;
  double topInset_;
  double toolbarOpacity_ = 1.0;
};

class SliverAppBar : public platform::Sliver {
 public:
  struct Options {
    QWidget* flexibleSpace = nullptr;
    QWidget* bottom = nullptr;  // the tab bar, 48 high
    QColor backgroundColor = Qt::white;
    std::optional<double> expandedHeight;
    double topInset = 0.0;  // the top system inset (0 on the desktop)
    bool canGoBack = false;
    std::function<void(double collapseFraction)> collapseListener;
  };

  explicit SliverAppBar(Options options);
  ~SliverAppBar() override;

  double minExtent() const { return SliverAppBarMath::minExtent(options_.topInset); }
  double maxExtent() const { return SliverAppBarMath::maxExtent(options_.topInset, options_.expandedHeight); }
  AppBar* appBar() const { return appBar_; }
  bool isSnapping() const;

  platform::SliverGeometry layout(const platform::SliverConstraints& c) override;
  void place(double mainOffset, double crossOffset) override;
  bool paintsOnTop() const override { return true; }

 protected:
  void attach() override;

 private:
  void snap();
  Options options_;
  QPointer<AppBar> appBar_;
  platform::AnimationController* snap_ = nullptr;
  double snapFrom_ = 0;
  double snapTo_ = 0;
  double effectiveScrollOffset_ = 0;
  std::optional<double> lastScrollOffset_;
  platform::ScrollDirection lastDirection_ = platform::ScrollDirection::idle;
  double childExtent_ = 0;
  std::optional<double> lastShrink_;
};
