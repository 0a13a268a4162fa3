#pragma once
// The disk cache of the comic reader's online page images: files under the
// client's private temporary folder, valid for what their caching headers say,
// revalidated with their entity tag once stale, at most 1000 of them and none
// unused for more than 30 days.

#include "pages/comic/cache/file_stream.h"
#include "pages/comic/cache/my_web_helper.h"

#include <QObject>
#include <QSet>
#include <QString>

class CacheStore;

class MyCacheManager : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxObjects = 1000;
  static constexpr qint64 kStalePeriodMs = 30LL * 24 * 3600 * 1000;

  // `folder`: the store's folder (its index sits beside it as folder + ".json").
  explicit MyCacheManager(const QString& folder, QObject* parent = nullptr, int maxObjects = kMaxObjects,
                          qint64 stalePeriodMs = kStalePeriodMs);

  // The cached file first when there is one; a download when there is none or
  // it is stale. Progress is reported only without a cached file. After a cached
  // file, a failure is reported only when the server says 404, and the entry
  // is then removed. `key` "" means the url.
  FileStream* getFileStream(const QString& url, const QString& key = {}, const CacheHeaders& headers = {});
  // Removes the record and file of `key`.
  void removeFile(const QString& key);
  // While the comic reader is open, what the network gave (or confirmed) since it
  // opened is taken as fresh, whatever the caching headers say: a page shown again
  // while it reads (built again, at another width) takes its file without asking
  // the server again, also when the answer was stale at once. The reader's next
  // opening asks again. A newer opening takes over from an older one, whose end
  // then changes nothing.
  quint64 beginOpening();
  void endOpening(quint64 opening);

  CacheStore& store() { return *store_; }
  MyWebHelper& webHelper() { return *webHelper_; }

 private:
  CacheStore* store_;
  MyWebHelper* webHelper_;
  // The open reader's opening, 0 while none is open, and the keys whose file the
  // network gave (or confirmed) since it began.
  quint64 opening_ = 0;
  quint64 lastOpening_ = 0;
  QSet<QString> answeredThisOpening_;
};

// The one comic image cache of the program, "customCacheKey" in the temporary folder.
class CustomCacheManager {
 public:
  static constexpr char kKey[] = "customCacheKey";
  static MyCacheManager& myInstance();
};
