#pragma once
// The comic reader's controller: loads the chapters of one comic, as page images
// or as a PDF document, into its data cache.

#include "common/utils/list/read_controller.h"

#include <QCoro/QCoroTask>

class ComicReadController final : public ReadController {
  Q_OBJECT

 public:
  explicit ComicReadController(QObject* parent = nullptr) : ReadController(parent) {}
  ~ComicReadController() override;

  // The route's "turnWay": the mode the book asks for; -1 for the stored setting.
  int turnWay = 0;
  // The chapter signs asked for so far, under their sign text.
  InsertionOrderedMap<QString, SectionSignPtr> signs;

  DataCache<CacheItem>& dataCache() override { return cache_; }
  void analysisArguments(const QVariantMap& arguments) override;
  QCoro::Task<bool> loadChapter(int index, RefreshType type) override;

  // The chapter's sign from the map, made with count 0 on first use.
  SectionSignPtr findIfNeedInitSing(const QString& bookId, const QString& chapterId);
  bool isLocalBook() const;

 private:
  DataCache<CacheItem> cache_;
};
