#pragma once
// A pager: pages side by side that snap into place, built lazily within a cache extent.

#include <QObject>
#include <QPointer>

#include <utility>

#include "platform/scroll_view.h"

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
  PageView* view() const { return view_; }
  // The fractional page now shown; the initial page while no view is attached.
  double page() const;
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

class PageView : public ScrollView {
  Q_OBJECT

 public:
  // cachedPages: how many viewports of pages stay built on each side of the visible ones.
  PageView(PageController* controller, int count, ItemBuilder builder, double cachedPages = 0.0,
           QWidget* parent = nullptr);
  ~PageView() override;
  PageController* controller() const { return controller_; }
  int count() const { return count_; }
  double page() const;
  int currentPage() const { return currentPage_; }
  double pageExtent() const;
  // The page widgets that exist now (built within the cache extent).
  std::vector<int> builtPages() const;
  QWidget* pageWidget(int index) const;
  void jumpToPage(int page);
  void animateToPage(int page, int durationMs, Curve curve = Curve::easeInOut);

 signals:
  void pageChanged(int page);

 protected:
  std::unique_ptr<Simulation> ballisticSimulation(double velocity) const override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  QPointer<PageController> controller_;
  int count_;
  ItemBuilder builder_;
  double cachedPages_;
  ListSliver* pages_ = nullptr;
  int currentPage_ = 0;
};

}  // namespace platform
