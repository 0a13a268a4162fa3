#pragma once
// The comic chapters in a reader's data cache: a list of page images, or one
// PDF document.

#include "common/utils/list/cache_item.h"
#include "data/entities/obtaining_resources.h"

#include <QList>

#include <memory>

class PdfDocumentWrap;

class ImageCacheItem final : public CacheItem {
 public:
  using CacheItem::CacheItem;

  QList<ObtainingResourcesResponse> data;  // in the order of the answer
  QString folder;                          // the only folder its downloaded files may be in; "" refuses them

  void dispose() override { data.clear(); }
};

class PdfCacheItem final : public CacheItem {
 public:
  using CacheItem::CacheItem;

  // Shared with the entries that show its pages: the document closes when the
  // last of them lets go.
  std::shared_ptr<PdfDocumentWrap> data;

  void dispose() override { data.reset(); }
};
