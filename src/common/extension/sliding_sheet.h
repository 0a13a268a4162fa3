#pragma once
// The bottom sheet that slides up over a page (chapter list, comment sheet, purchase
// sheet). Unlike a plain popup, a drag on its content either scrolls the content's
// list or moves the sheet, depending on where the list stands and which way the finger goes.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "platform/pointer_router.h"
#include "platform/velocity_tracker.h"

namespace platform {
class AnimationController;
class ScrollController;
}  // namespace platform

enum class PanelState { CLOSED, OPEN };
enum class SlideDirection { UP };

// The sheet's decisions on drags and releases, apart from any widget.
struct SlidingSheetRules {
  static constexpr double kFlingVelocity = 365.0;  // px/s
  static constexpr int kDurationMs = 300;
  static constexpr double kBackdropOpacity = 0.5;

  enum class Release { ignore, fling, open, close };
  struct ReleaseDecision {
    Release action = Release::ignore;
    double flingVelocity = 0;  // fraction per second, for Release::fling
  };
  // vy: the finger's vertical speed in px/s, positive downwards.
  static ReleaseDecision onRelease(double fraction, double vy, double openHeight, bool animating, bool scrolling);
  static double fractionAfterMove(double fraction, double dy, double openHeight);
  // The scrolling flag after a move of dy, when the move decides it; nothing when it does not.
  static std::optional<bool> scrollingAfterMove(double fraction, bool listAttached, double listOffset, double dy);
};

class SlidingSheet;

// Drives one sheet from outside. Used before its sheet exists, or after it is gone,
// every operation does nothing.
class SlidingSheetController : public QObject {
  Q_OBJECT

 public:
  explicit SlidingSheetController(QObject* parent = nullptr) : QObject(parent) {}
  QCoro::Task<> open();
  QCoro::Task<> close();
  QCoro::Task<> show();
  QCoro::Task<> hide();
  bool isPanelOpen() const;
  void setScrollingEnabled(bool enabled);
  SlidingSheet* sheet() const { return sheet_; }

 private:
  friend class SlidingSheet;
  QPointer<SlidingSheet> sheet_;
};

class SlidingSheet : public QWidget, public platform::PointerHandler {
  Q_OBJECT

 public:
  // Builds the content around the sheet's scroll controller, which the content attaches to its one list.
  using PanelBuilder = std::function<QWidget*(platform::ScrollController* scrollController, QWidget* parent)>;
  struct Options {
    bool renderPanelSheet = true;
    bool isDraggable = true;
    bool backdropTapClosesPanel = true;
    QWidget* bar = nullptr;  // shown at the top centre while the sheet is visible
  };

  // The sheet fills `parent` (it is the last child of the page's stack).
  SlidingSheet(SlidingSheetController* controller, const PanelBuilder& panelBuilder, double maxHeight, QWidget* parent,
               Options options);
  SlidingSheet(SlidingSheetController* controller, const PanelBuilder& panelBuilder, double maxHeight, QWidget* parent)
      : SlidingSheet(controller, panelBuilder, maxHeight, parent, Options{}) {}

  double openFraction() const;
  double maxHeight() const { return maxHeight_; }
  void setMaxHeight(double height);
  const Options& options() const { return options_; }
  // For a sheet whose build changes with its owner's state: new switches and bar
  // (a bar no longer given is deleted), and new content in place of the old one.
  void setOptions(Options options);
  void setContent(const PanelBuilder& panelBuilder);
  bool isSheetVisible() const { return visible_; }
  void setScrollingEnabled(bool enabled);
  platform::AnimationController* animation() const { return animation_; }
  platform::ScrollController* scrollController() const { return scrollController_; }
  QWidget* panel() const { return panel_; }
  QWidget* content() const { return content_; }
  QWidget* bar() const { return bar_; }

  // PointerHandler
  Role pointerDown(const platform::PointerEvent& event) override;
  void pointerMove(const platform::PointerEvent& event) override;
  void pointerUp(const platform::PointerEvent& event) override;
  void pointerCancel(const platform::PointerEvent& event) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  friend class SlidingSheetController;
  void setSheetVisible(bool visible);
  void adoptBar();
  void place();
  void applyScrolling();
  QRect panelRect() const;

  Options options_;
  double maxHeight_;
  platform::AnimationController* animation_;
  platform::ScrollController* scrollController_;
  QWidget* panel_;
  QPointer<QWidget> content_;
  QPointer<QWidget> bar_;
  bool scrolling_ = true;
  bool visible_ = true;
  platform::VelocityTracker tracker_;
  // Pointers on the panel are followed as they are; those on the backdrop are taps or drags.
  std::optional<int> panelPointer_;
  std::optional<int> backdropPointer_;
  QPointF backdropPress_;
  bool backdropDragging_ = false;
};
