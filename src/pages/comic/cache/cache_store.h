#pragma once
// The comic image cache's store: a folder of files and an index of their records
// (a JSON file beside the folder), with its clean-up of objects beyond the
// maximum count or unused for longer than the stale period.

#include "pages/comic/cache/cache_record.h"
#include "platform/disk.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <optional>

class CacheStore : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kSaveDelayMs = 2000;

  // `folder` is the store's folder; the index is `folder` + ".json", written
  // through `disk`, which outlives the store.
  CacheStore(QString folder, int maxObjects, qint64 stalePeriodMs, QObject* parent = nullptr,
             platform::Disk& disk = platform::Disk::local());
  ~CacheStore() override;

  // The record of `key` whose file is there, marked as used now.
  std::optional<CacheRecord> retrieve(const QString& key);
  // The record as it is, file or not.
  std::optional<CacheRecord> record(const QString& key) const;
  void put(CacheRecord record);
  // Removes the record of `key` and its file.
  void removeFile(const QString& key);

  QString folder() const { return folder_; }
  QString pathOf(const QString& relativePath) const;
  // A new file name in the folder with `extension` (".png"), unique in time.
  static QString newRelativePath(const QString& extension);
  int count() const { return static_cast<int>(records_.size()); }

  // Drops records (and files) unused for the stale period, then the least
  // recently used ones beyond the maximum count, and files no record names.
  void cleanUp();
  // Writes the index now (it is otherwise written soon after each change, off
  // the interface thread).
  void flush();

 private:
  void load();
  void scheduleSave();
  // The write of the index waits for the disk: the one due after a change runs on
  // a thread of the store's own, never in the middle of a frame.
  void saveInBackground();
  static bool writeIndex(platform::Disk& disk, const QString& path, const QHash<QString, CacheRecord>& records);
  void deleteFile(const QString& relativePath) const;

  QString folder_;
  platform::Disk& disk_;
  int maxObjects_;
  qint64 stalePeriodMs_;
  QHash<QString, CacheRecord> records_;
  QTimer saveTimer_;
  bool dirty_ = false;
  // One write at a time, in the order they were asked for.
  QThreadPool writer_;
};
