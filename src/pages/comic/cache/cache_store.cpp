/*
 * Holds the cache's records in a hash, with their files in one folder and a JSON index beside it.
 * Changes to the hash mark it dirty and start a timer, which passes a snapshot to the one writer
 * thread; the result comes back to the store's own thread. Construction reads the index and then
 * cleans up; destruction writes what is still marked unsaved. The clean-up deletes files that no
 * record names, so a finished file needs its put() before the next one.
 */
#include "pages/comic/cache/cache_store.h"

#include "platform/clock.h"
#include "platform/file_utils.h"
#include "platform/output_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

namespace {

using json = nlohmann::json;

// Names that the store made itself: no separator, no "..", no hidden file.
bool isStoreName(const QString& name) { return FileUtils::isSafeSegment(name) && !name.startsWith(QLatin1Char('.')); }

}  // namespace

CacheStore::CacheStore(QString folder, int maxObjects, qint64 stalePeriodMs, QObject* parent, platform::Disk& disk)
    : QObject(parent), folder_(std::move(folder)), disk_(disk), maxObjects_(maxObjects), stalePeriodMs_(stalePeriodMs) {
  QDir().mkpath(folder_);
  saveTimer_.setSingleShot(true);
  // Uses touch the index on every page shown; write it once things are quiet.
  saveTimer_.setInterval(platform::Clock::timerMs(kSaveDelayMs));
  connect(&saveTimer_, &QTimer::timeout, this, &CacheStore::saveInBackground);
  writer_.setMaxThreadCount(1);
  // Has to come before cleanUp(), which with no records loaded would delete the files of the last
  // run.
  load();
  cleanUp();
}

CacheStore::~CacheStore() { flush(); }

QString CacheStore::pathOf(const QString& relativePath) const { return folder_ + QLatin1Char('/') + relativePath; }

QString CacheStore::newRelativePath(const QString& extension) {
  return QUuid::createUuid().toString(QUuid::WithoutBraces) + extension;
}

std::optional<CacheRecord> CacheStore::record(const QString& key) const {
  const auto it = records_.constFind(key);
  if (it == records_.cend()) return std::nullopt;
  return *it;
}

std::optional<CacheRecord> CacheStore::retrieve(const QString& key) {
  auto it = records_.find(key);
  if (it == records_.end()) return std::nullopt;
  const QFileInfo file(pathOf(it->relativePath));
  // A record whose file is gone stays in the hash, its last use unchanged, and record() still
  // gives it.
  if (!file.isFile() || file.isSymLink()) return std::nullopt;
  it->touchedMs = platform::Clock::nowMs();
  scheduleSave();
  return *it;
}

void CacheStore::put(CacheRecord record) {
  if (!isStoreName(record.relativePath)) return;
  // Stamped here whatever the caller set, so the new record counts as just used in the clean-up
  // below.
  record.touchedMs = platform::Clock::nowMs();
  // A record replaced under the same key leaves its old file in the folder until cleanUp() finds
  // it unnamed.
  records_.insert(record.key, std::move(record));
  scheduleSave();
  if (count() > maxObjects_) cleanUp();
}

void CacheStore::removeFile(const QString& key) {
  const auto it = records_.find(key);
  if (it == records_.end()) return;
  deleteFile(it->relativePath);
  records_.erase(it);
  scheduleSave();
}

void CacheStore::deleteFile(const QString& relativePath) const {
  if (isStoreName(relativePath)) QFile::remove(pathOf(relativePath));
}

void CacheStore::cleanUp() {
  const qint64 oldest = platform::Clock::nowMs() - stalePeriodMs_;
  std::vector<CacheRecord> kept;
  kept.reserve(records_.size());
  for (const CacheRecord& r : std::as_const(records_)) {
    // With now at 5000 and a stale period of 1000, a record touched at 4000 stays and one at 3999
    // goes.
    if (r.touchedMs < oldest) {
      deleteFile(r.relativePath);
    } else {
      kept.push_back(r);
    }
  }
  if (static_cast<int>(kept.size()) > maxObjects_) {
    std::sort(kept.begin(), kept.end(),
              [](const CacheRecord& a, const CacheRecord& b) { return a.touchedMs > b.touchedMs; });
    // The latest used come first: with a maximum of 3 and 5 records kept, those at index 3 and 4
    // lose their files.
    for (size_t i = static_cast<size_t>(maxObjects_); i < kept.size(); ++i) deleteFile(kept[i].relativePath);
    kept.resize(static_cast<size_t>(maxObjects_));
  }
  if (kept.size() != static_cast<size_t>(records_.size())) {
    records_.clear();
    for (CacheRecord& r : kept) records_.insert(r.key, std::move(r));
    scheduleSave();
  }
  // Files that no record names: left by a run that ended in the middle of a download.
  QSet<QString> named;
  for (const CacheRecord& r : std::as_const(records_)) named.insert(r.relativePath);
  const QFileInfoList files = QDir(folder_).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QFileInfo& file : files) {
    // CacheFileWriter uses ".part" for a body still being written, so such names are passed over.
    if (!named.contains(file.fileName()) && !file.fileName().endsWith(QLatin1String(".part"))) {
      QFile::remove(file.filePath());
    }
  }
}

void CacheStore::load() {
  QFile index(folder_ + QStringLiteral(".json"));
  if (!index.open(QIODevice::ReadOnly)) return;
  const json list = json::parse(index.readAll().toStdString(), nullptr, false);
  // Text that does not parse gives a discarded value, which is no array, so the store starts
  // empty.
  if (!list.is_array()) return;
  for (const json& j : list) {
    if (!j.is_object()) continue;
    CacheRecord r;
    r.key = QString::fromStdString(j.value("key", ""));
    r.url = QString::fromStdString(j.value("url", ""));
    r.relativePath = QString::fromStdString(j.value("relativePath", ""));
    r.eTag = QString::fromStdString(j.value("eTag", ""));
    r.validTillMs = j.value("validTill", qint64{0});
    r.length = j.value("length", qint64{0});
    r.touchedMs = j.value("touched", qint64{0});
    if (r.key.isEmpty() || !isStoreName(r.relativePath)) continue;
    records_.insert(r.key, std::move(r));
  }
}

void CacheStore::scheduleSave() {
  dirty_ = true;
  // A running timer is not started again, so steady use cannot keep putting the save off.
  if (!saveTimer_.isActive()) saveTimer_.start();
}

void CacheStore::saveInBackground() {
  if (!dirty_) return;
  // Cleared before the write, so a change made while it runs marks the index dirty again and gets
  // its own save.
  dirty_ = false;
  // The records are shared, not copied, until the next change.
  QFuture<bool> written = QtConcurrent::run(&writer_, &CacheStore::writeIndex, std::ref(disk_),
                                            folder_ + QStringLiteral(".json"), records_);
  written.then(this, [this](bool ok) {
    // On a full disk the last index stays, and the next save tries again.
    if (!ok) scheduleSave();
  });
}

void CacheStore::flush() {
  saveTimer_.stop();
  // A write under way ends first: the one made now is the newer.
  writer_.waitForDone();
  if (!dirty_) return;
  dirty_ = false;
  // A failure here starts no timer; the index stays dirty for the next change or flush().
  if (!writeIndex(disk_, folder_ + QStringLiteral(".json"), records_)) dirty_ = true;
}

bool CacheStore::writeIndex(platform::Disk& disk, const QString& path, const QHash<QString, CacheRecord>& records) {
  json list = json::array();
  for (const CacheRecord& r : records) {
    list.push_back({{"key", r.key.toStdString()},
                    {"url", r.url.toStdString()},
                    {"relativePath", r.relativePath.toStdString()},
                    {"eTag", r.eTag.toStdString()},
                    {"validTill", r.validTillMs},
                    {"length", r.length},
                    {"touched", r.touchedMs}});
  }
  platform::OutputFile index(path, platform::OutputFile::Mode::replace, disk);
  // The first step that fails ends the chain, so commit() is reached only after the whole list was
  // written.
  return index.open() && index.write(QByteArray::fromStdString(list.dump())) && index.commit();
}
