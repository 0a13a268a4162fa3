/*
 * Shows a row of zoomable pages by wrapping whatever the page builder returns in a PhotoView,
 * inside a cached page view that fills the gallery. Pages are made on demand, and pageAt finds
 * them again by index.
 */
#include "common/extension/my_photo_view_gallery.h"

#include "platform/photo_view.h"

MyPhotoViewGallery::MyPhotoViewGallery(PageBuilder builder, int itemCount, platform::PageController* pageController,
                                       QWidget* parent)
    : QWidget(parent), builder_(std::move(builder)), controller_(pageController) {
  pageView_ = CacheablePageView::builder(
      controller(),
      [this](int index, QWidget* pageParent) -> QWidget* {
        // Without a builder the page is still made, with a null child.
        const PhotoViewGalleryPageOptions options =
            builder_ ? builder_(index, pageParent) : PhotoViewGalleryPageOptions{};
        auto* page = new platform::PhotoView(options.child, kMinScale, kMaxScale, pageParent);
        page->setObjectName(QString::number(index));  // keyed by its index
        return page;
      },
      itemCount, this);
}

platform::PageController* MyPhotoViewGallery::controller() {
  // The pointer also turns null when a given controller is destroyed; the next call then makes one
  // owned by the gallery.
  if (!controller_) controller_ = new platform::PageController(this, 0, true, 1.0);
  return controller_;
}

platform::PhotoView* MyPhotoViewGallery::pageAt(int index) const {
  return qobject_cast<platform::PhotoView*>(pageView_->pageWidget(index));
}

void MyPhotoViewGallery::resizeEvent(QResizeEvent*) { pageView_->setGeometry(rect()); }
