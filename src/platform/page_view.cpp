/*
 * Makes a pager of a horizontal scroll view by filling it with one list sliver whose items are a
 * page extent wide. The scroll offset leads: page() divides it by the extent, and each scrolled
 * signal rounds it into currentPage_ and reports a change. On release, ballisticSimulation springs
 * the offset to a page boundary, and becoming idle removes the last fraction. A resize goes the
 * other way and derives the offset from currentPage_.
 */
#include "platform/page_view.h"

#include <QResizeEvent>

#include <cmath>

#include "platform/simulation.h"

namespace platform {

PageView::PageView(PageController* controller, int count, ItemBuilder builder, double cachedPages, QWidget* parent)
    : ScrollView(parent, Qt::Horizontal),
      controller_(controller),
      builder_(std::move(builder)),
      cachedPages_(cachedPages) {
  setWheelEnabled(false);
  if (controller_) {
    controller_->view_ = this;
    currentPage_ = controller_->initialPage();
  }
  // The real cache extent is a multiple of the viewport, so resizeEvent sets it once there is a
  // size.
  setCacheExtent(0);
  rebuild(count);
  // The snapping spring settles within a hair of the page: come to rest on it exactly,
  // so that the page reads as a whole number.
  connect(this, &Scrollable::becameIdle, this, [this] {
    const double extent = pageExtent();
    if (extent <= 0) return;
    const double exact = std::round(pixels() / extent) * extent;
    // Only a remainder under half a pixel is removed: with an extent of 400, 799.7 becomes 800,
    // while a rest at 650 stays.
    if (exact != pixels() && std::abs(exact - pixels()) < 0.5) correctPixels(exact);
  });
  connect(this, &Scrollable::scrolled, this, [this] {
    const double p = page();
    if (controller_) emit controller_->scrolled(p);
    const int rounded = std::clamp(static_cast<int>(std::lround(p)), 0, std::max(0, this->count() - 1));
    if (rounded != currentPage_) {
      // Stored before the signals go out, so that a slot reading currentPage() sees the new page.
      currentPage_ = rounded;
      emit pageChanged(rounded);
      if (controller_) emit controller_->pageChanged(rounded);
    }
  });
}

PageView::~PageView() {
  // Only the view the controller still points to writes back; one that was replaced must not
  // overwrite the start page.
  if (controller_ && controller_->view_ == this && controller_->keepPage()) controller_->initialPage_ = currentPage_;
}

void PageView::rebuild(int count) {
  std::vector<std::unique_ptr<Sliver>> slivers;
  auto list = std::make_unique<ListSliver>(count, builder_, pageExtent());
  // Borrowed: the view's sliver list takes the ownership below.
  pages_ = list.get();
  slivers.push_back(std::move(list));
  setSlivers(std::move(slivers));
}

double PageView::pageExtent() const {
  return std::max(0.0, viewportExtent() * (controller_ ? controller_->viewportFraction() : 1.0));
}

double PageView::page() const {
  const double extent = pageExtent();
  // Without an extent the offset says nothing about the page, so the stored one answers.
  return extent > 0 ? pixels() / extent : currentPage_;
}

std::vector<int> PageView::builtPages() const { return pages_ ? pages_->builtIndexes() : std::vector<int>{}; }

QWidget* PageView::pageWidget(int index) const { return pages_ ? pages_->itemAt(index) : nullptr; }

void PageView::jumpToPage(int page) { jumpTo(std::clamp(page, 0, std::max(0, count() - 1)) * pageExtent()); }

void PageView::animateToPage(int page, int durationMs, Curve curve) {
  animateTo(std::clamp(page, 0, std::max(0, count() - 1)) * pageExtent(), durationMs, curve);
}

void PageView::wheelEvent(QWheelEvent* event) {
  if (!wheelHandler_) {
    ScrollView::wheelEvent(event);
    return;
  }
  // The handler may end itself.
  const std::function<void(QWheelEvent*)> handler = wheelHandler_;
  handler(event);
}

void PageView::resizeEvent(QResizeEvent* event) {
  // The page stays the same when the window's size changes.
  const int keep = currentPage_;
  QWidget::resizeEvent(event);
  setCacheExtent(cachedPages_ * viewportExtent());
  if (pages_) pages_->setItemExtent(pageExtent());
  // The old offset means another page at the new extent: 800 is page 2 at 400 but 1.6 at 500. Page
  // 2 therefore moves to 1000.
  correctPixels(keep * pageExtent());
  relayout();
}

std::unique_ptr<Simulation> PageView::ballisticSimulation(double velocity) const {
  const double extent = pageExtent();
  if (extent <= 0) return nullptr;
  const double target = PagerMath::targetPage(pixels() / extent, velocity, count()) * extent;
  // Already on the target, so there is no motion to simulate.
  if (std::abs(target - pixels()) < 0.01) return nullptr;
  return std::make_unique<SpringSimulation>(scrollSpring(), pixels(), target, velocity, 0.01, 1.0);
}

}  // namespace platform
