/*
 * Builds the widgets for comic entries: single pages, spreads and the locked face. The vertical
 * builders size a page to the screen width at once and register it in the monitor when its picture
 * shows; the paged builders leave sizing to the layout and report nothing. Image views load from
 * the chapter's folder or through the cache, while PDF views share the document. Each builder can
 * be asked again for a new widget, as it keeps its own data.
 */
#include "pages/comic/list/comic_entries.h"

#include "common/utils/list/locked_chapter_face.h"
#include "common/utils/list/monitor_viewport.h"
#include "pages/comic/cache/my_cache_manager.h"
#include "pages/comic/pdf/pdf_page_view.h"
#include "pages/comic/widgets/image_with_retry.h"
#include "pages/comic/widgets/local_image.h"

#include <QHBoxLayout>
#include <QPointer>

namespace {

constexpr int kPairSpacing = 2;

// The context's cache wins; the shared instance is fetched only when there is none.
MyCacheManager& cacheOf(const ComicEntryContext& context) {
  return context.cache ? *context.cache : CustomCacheManager::myInstance();
}

// Registers a vertical entry in the list's monitor once its picture shows.
void reportToMonitor(PagePicture* view, MonitorViewport* monitor, int index, int chapterIndex, bool last) {
  if (!monitor) return;
  // The view is also the connection's context, so the connection ends with it, and the QPointer
  // turns null when the widget is deleted. The monitor is a plain pointer and must outlive the
  // view. Waiting for the picture keeps a page whose final height is unknown out of the monitor.
  QObject::connect(view, &PagePicture::imageShown, view, [view, monitor, index, chapterIndex, last] {
    monitor->put(index, ContextCache{index, QPointer<QWidget>(view), chapterIndex, last});
  });
}

// A spread: its elements side by side, the first on the left; the comment tile
// fills its share, a page takes at most its own and stands against the spine, so
// that the two pages of a wide screen meet 2 apart in the middle.
template <typename Element, typename PageOf>
QWidget* pairRow(QWidget* parent, int index, double screenWidth, const std::vector<Element>& pair, PageOf pageOf) {
  // The row belongs to the parent and its children to the row, so deleting the row frees the whole
  // spread.
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kPairSpacing);
  for (std::size_t i = 0; i < pair.size(); ++i) {
    const Element& element = pair[i];
    QWidget* child;
    if (const auto* tile = std::get_if<std::shared_ptr<ItemBuilder>>(&element)) {
      // A null tile still gets a blank widget: without it the single page would spread over the
      // full width instead of its half.
      child = *tile ? (*tile)->builder(row, index, screenWidth / 2) : new QWidget(row);
    } else {
      PagePicture* page = pageOf(element, row);
      // The left page is pushed right and the right page left, so both touch the middle. A lone
      // element keeps its default alignment.
      if (pair.size() == 2) page->setHorizontalAlignment(i == 0 ? Qt::AlignRight : Qt::AlignLeft);
      child = page;
    }
    // Equal stretch gives both elements the same share, whatever their own sizes.
    layout->addWidget(child, 1);
  }
  return row;
}

bool hasUrl(const ObtainingResourcesResponse& file) { return file.url && !file.url->isEmpty(); }

// A file without a URL still yields a widget, so the entry keeps its index while taking no room.
QWidget* emptyBox(QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setFixedSize(0, 0);
  return box;
}

}  // namespace

QWidget* ImageVerticalBuilder::builder(QWidget* parent, int index, double screenWidth) {
  if (!hasUrl(file)) return emptyBox(parent);
  PagePicture* view;
  if (file.ifDownloaded) {
    view = new LocalImage(file, PagePicture::Axis::vertical, context.chapterFolder, parent);
  } else {
    view = new ImageWithRetry(file, keyPrefix, PagePicture::Axis::vertical, index, cacheOf(context), parent);
  }
  // The height follows from the width before any layout runs, so the list can place the entry at
  // once. A width of 0 or less leaves the size alone.
  if (screenWidth > 0) view->resize(static_cast<int>(screenWidth), view->heightForWidth(static_cast<int>(screenWidth)));
  reportToMonitor(view, monitor, index, chapterIndex, last);
  return view;
}

PagePicture* ImageHorizontallyBuilder::pageOf(const ObtainingResourcesResponse& file, const QString& keyPrefix,
                                              int index, const ComicEntryContext& context, QWidget* parent) {
  // Shared by single pages and spreads, so both choose between the downloaded file and the cached
  // one alike.
  if (file.ifDownloaded) return new LocalImage(file, PagePicture::Axis::horizontal, context.chapterFolder, parent);
  return new ImageWithRetry(file, keyPrefix, PagePicture::Axis::horizontal, index, cacheOf(context), parent);
}

QWidget* ImageHorizontallyBuilder::builder(QWidget* parent, int index, double) {
  if (!hasUrl(file)) return emptyBox(parent);
  return pageOf(file, keyPrefix, index, context, parent);
}

QWidget* ImageHorizontallyTwoBuilder::builder(QWidget* parent, int index, double screenWidth) {
  return pairRow(parent, index, screenWidth, pair, [this, index](const ComicPairImage& element, QWidget* row) {
    // std::get would throw on a tile, but pairRow handles tiles itself and passes only files here.
    return ImageHorizontallyBuilder::pageOf(std::get<ObtainingResourcesResponse>(element), keyPrefix, index, context,
                                            row);
  });
}

QWidget* PdfVerticalBuilder::builder(QWidget* parent, int index, double screenWidth) {
  auto* view = new PdfPageView(document, page, PagePicture::Axis::vertical, parent);
  if (screenWidth > 0) view->resize(static_cast<int>(screenWidth), view->heightForWidth(static_cast<int>(screenWidth)));
  // As with images, the page enters the monitor only once it shows.
  reportToMonitor(view, monitor, index, chapterIndex, last);
  return view;
}

QWidget* PdfHorizontallyBuilder::build(int pageNumber, QWidget* parent) const {
  return new PdfPageView(document, pageNumber, PagePicture::Axis::horizontal, parent);
}

QWidget* PdfHorizontallyBuilder::builder(QWidget* parent, int, double) { return build(page, parent); }

QWidget* PdfHorizontallyTwoBuilder::builder(QWidget* parent, int index, double screenWidth) {
  return pairRow(parent, index, screenWidth, pair, [this](const ComicPairPage& element, QWidget* row) -> PagePicture* {
    // The element holds a page number here, since pairRow has already taken out the tiles.
    return new PdfPageView(document, std::get<int>(element), PagePicture::Axis::horizontal, row);
  });
}

QWidget* LockedChapterBuilder::builder(QWidget* parent, int index, double) {
  auto* face = new LockedChapterFace(ask, parent);
  if (action) {
    // The action and chapter index are copied into the connection, so the button works even after
    // this builder is gone.
    QObject::connect(face, &LockedChapterFace::asked, face, [act = action, chapter = chapterIndex] { act(chapter); });
  }
  if (monitor) {
    face->setFixedHeight(kVerticalHeight);
    // Registered at once, since a face has no picture to wait for. The fixed height applies to the
    // vertical list only; in the paged modes the face fills its page.
    monitor->put(index, ContextCache{index, QPointer<QWidget>(face), chapterIndex, true});
  }
  return face;
}
