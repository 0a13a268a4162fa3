#pragma once
// The novel reader's controller: reads the route, loads one chapter's text (from
// the service or from its downloaded file), signs its paragraphs for comments,
// and steps through the chapters it already holds before it loads more.

#include "common/utils/list/read_controller.h"
#include "common/utils/list/text_cache_item.h"

class ReadBookController : public ReadController {
  Q_OBJECT

 public:
  explicit ReadBookController(QObject* parent = nullptr);
  ~ReadBookController() override;

  DataCache<TextCacheItem> cache;
  // A character offset of the current chapter to open at (from the player); 0: none.
  int pastQuantity = 0;
  bool ifFollowAlong = false;

  DataCacheBase& dataCache() override { return cache; }
  void analysisArguments(const QVariantMap& arguments) override;
  QCoro::Task<bool> loadChapter(int index, RefreshType type) override;
  bool isLast() const override;
  QCoro::Task<bool> skipNext(RefreshType type) override;
  QCoro::Task<> skipPre() override;
  // Redraws the pages in place.
  void refreshList() { cache.refresh(false, RefreshType::refreshPage); }

  // A chapter file's text as it was had, decoded only where it is needed
  // (on a worker): the service's UTF-8 bytes, or the downloaded file.
  struct RawText {
    std::string utf8;
    QString file;  // a downloaded file, read as it is decoded
    QString decoded() const;
  };
  // The text of a chapter file: the downloaded file inside its chapter's folder,
  // else the file fetched through the API client. Throws when it cannot be had.
  static QCoro::Task<RawText> readText(ObtainingResourcesResponse file, QString bookId, QString chapterId);
};
