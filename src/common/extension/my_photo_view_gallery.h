#pragma once
// A horizontal gallery of zoomable pages (the comic reader's paged mode): the cached
// page view with five pages built on each side, each page a zoomable view of what the
// page builder gives; a zoomed page passes a sideways swipe at its edge to the pager.

#include <QPointer>
#include <QWidget>

#include <functional>

#include "common/extension/cacheable_page_view.h"

namespace platform {
class PhotoView;
}

struct PhotoViewGalleryPageOptions {
  QWidget* child = nullptr;
};

class MyPhotoViewGallery : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kMinScale = 1.0;
  static constexpr double kMaxScale = 2.0;
  using PageBuilder = std::function<PhotoViewGalleryPageOptions(int index, QWidget* parent)>;

  MyPhotoViewGallery(PageBuilder builder, int itemCount, platform::PageController* pageController = nullptr,
                     QWidget* parent = nullptr);

  // The given controller, or the gallery's own (page 0, keeping its page), made at first use.
  platform::PageController* controller();
  CacheablePageView* pageView() const { return pageView_; }
  // The zoomable page at an index, while it is built.
  platform::PhotoView* pageAt(int index) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  PageBuilder builder_;
  QPointer<platform::PageController> controller_;
  CacheablePageView* pageView_ = nullptr;
};
