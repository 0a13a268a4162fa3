#pragma once
// Turns the files of one comic chapter into its cache item: page images, or a
// PDF document when the first file is not an image.

#include "data/entities/book_detail.h"
#include "data/entities/obtaining_resources.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <stdexcept>

class CacheItem;

class ComicItemError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ComicCacheItemFactory {
 public:
  // A locked chapter (lock 3) without files becomes an empty image item.
  // ComicItemError for any other chapter without files or without its id, name, book id
  // or lock state; PdfOpenError for a document that does not open. A downloaded
  // PDF is opened only from inside `chapterFolder`, and downloaded images carry it to
  // their views; "" (not computed) refuses them.
  static QCoro::Task<std::unique_ptr<CacheItem>> create(int chapterIndex, ChapterInfo chapter,
                                                        QList<ObtainingResourcesResponse> files,
                                                        QString chapterFolder = {});
};
