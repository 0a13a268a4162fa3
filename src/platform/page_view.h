#pragma once
// A pager: pages side by side that snap into place, built lazily within a cache extent.

#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>

#include "platform/page_controller.h"
#include "platform/scroll_view.h"

class QWheelEvent;

namespace platform {

class PageView : public ScrollView {
  Q_OBJECT

 public:
  // cachedPages: how many viewports of pages stay built on each side of the visible ones.
  PageView(PageController* controller, int count, ItemBuilder builder, double cachedPages = 0.0,
           QWidget* parent = nullptr);
  ~PageView() override;
  PageController* controller() const { return controller_; }
  // Follows the pages' rows as they are inserted and removed.
  int count() const { return pages_ ? pages_->count() : 0; }
  // The pages' rows, for ranged changes (pages added at the end keep the built ones).
  ListSliver* pages() const { return pages_; }
  double page() const;
  int currentPage() const { return currentPage_; }
  double pageExtent() const;
  // The page widgets that exist now (built within the cache extent).
  std::vector<int> builtPages() const;
  QWidget* pageWidget(int index) const;
  void jumpToPage(int page);
  void animateToPage(int page, int durationMs, Curve curve = Curve::easeInOut);
  // Takes the wheel steps on the pager in place of its own scrolling (which a pager leaves off);
  // the handler accepts or ignores each one. An empty handler gives them back.
  void setWheelHandler(std::function<void(QWheelEvent*)> handler) { wheelHandler_ = std::move(handler); }

 signals:
  void pageChanged(int page);

 protected:
  std::unique_ptr<Simulation> ballisticSimulation(double velocity) const override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void rebuild(int count);
  QPointer<PageController> controller_;
  ItemBuilder builder_;
  double cachedPages_;
  ListSliver* pages_ = nullptr;
  int currentPage_ = 0;
  std::function<void(QWheelEvent*)> wheelHandler_;
};

}  // namespace platform
