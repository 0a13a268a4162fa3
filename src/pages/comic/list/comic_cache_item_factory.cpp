/*
 * Chooses between page images and a PDF document by the first file alone, after checking that the
 * chapter has what a cache item needs. A PDF is opened before its item is made, so a failed
 * opening throws and leaves no half-filled item.
 */
#include "pages/comic/list/comic_cache_item_factory.h"

#include "common/utils/file/chapter_folder.h"
#include "pages/comic/list/comic_cache_items.h"
#include "pages/comic/pdf/pdf_document_wrap.h"

// The parameters are taken by value because the coroutine may suspend while a document loads, and
// the caller's own objects may be gone by then.
QCoro::Task<std::unique_ptr<CacheItem>> ComicCacheItemFactory::create(int chapterIndex, ChapterInfo chapter,
                                                                      QList<ObtainingResourcesResponse> files,
                                                                      QString chapterFolder) {
  if (!chapter.chapterName || !chapter.chapterId || !chapter.bookId || !chapter.lockIconStatus)
    throw ComicItemError("The chapter lacks its id, name, book or lock state");
  const std::optional<ChapterLock> lock = chapter.lockIconStatus;
  // Refused without its files, a chapter must be bought first: it is shown locked and empty, as the novel does.
  if (files.isEmpty() && !isLocked(lock)) throw ComicItemError("The chapter has no files");
  // Null is left only for a locked chapter here, the check above having refused the others.
  const ObtainingResourcesResponse* first = files.isEmpty() ? nullptr : &files.first();
  // A first file without a media type is not taken for an image and goes the PDF way.
  if (!first || (first->mediaType && *first->mediaType == 0)) {
    auto item =
        std::make_unique<ImageCacheItem>(chapterIndex, *chapter.chapterName, *chapter.chapterId, *chapter.bookId, lock);
    item->data = std::move(files);
    item->folder = std::move(chapterFolder);
    co_return item;
  }
  // Anything but an image: the chapter is one PDF document, its first file.
  std::shared_ptr<PdfDocumentWrap> document;
  const QString url = first->url.value_or(QString());
  if (first->ifDownloaded) {
    // The folder check must come before the opening, so that a path outside the folder is never
    // read.
    if (!ChapterFolder::holds(chapterFolder, url)) throw PdfOpenError("The document is outside its chapter's folder");
    document = PdfDocumentWrap::openFile(url);
  } else {
    document = co_await PdfDocumentWrap::openUri(url);
  }
  auto item =
      std::make_unique<PdfCacheItem>(chapterIndex, *chapter.chapterName, *chapter.chapterId, *chapter.bookId, lock);
  item->data = std::move(document);
  co_return item;
}
