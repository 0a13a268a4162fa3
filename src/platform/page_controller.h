#pragma once
// A handle on one pager, and the pager's rules; in a header of its own, so that a
// controller needs no view widget's header.

#include <QObject>
#include <QPointer>

#include <utility>

#include "platform/easing.h"

namespace platform {

class PageView;

// The pager's rules, apart from any widget.
struct PagerMath {
  // The page a release settles on: a fling (faster than the minimum) goes on to the
  // next page in its direction, a slow release to the nearest one.
  static int targetPage(double page, double pixelVelocity, int count);
  // The pages that exist for an offset: those meeting the viewport widened by the
  // cache extent on both sides; [first, last], or first > last when none.
  static std::pair<int, int> builtWindow(double pixels, double pageExtent, double viewport, double cacheExtent,
                                         int count);
};

class PageController : public QObject {
  Q_OBJECT

 public:
  explicit PageController(QObject* parent = nullptr, int initialPage = 0, bool keepPage = true,
                          double viewportFraction = 1.0);
  int initialPage() const { return initialPage_; }
  bool keepPage() const { return keepPage_; }
  double viewportFraction() const { return viewportFraction_; }
  bool hasClients() const { return !view_.isNull(); }
  PageView* view() const;
  // The fractional page now shown; the initial page while no view is attached.
  double page() const;
  // The attached pager's scroll offset and range in pixels; 0 while none is attached.
  double pixels() const;
  double maxScrollExtent() const;
  void jumpToPage(int page);
  void animateToPage(int page, int durationMs, Curve curve = Curve::easeInOut);

 signals:
  void pageChanged(int page);
  void scrolled(double page);

 private:
  friend class PageView;
  int initialPage_;
  bool keepPage_;
  double viewportFraction_;
  QPointer<PageView> view_;
};

}  // namespace platform
