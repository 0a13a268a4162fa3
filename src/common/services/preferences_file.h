#pragma once
// The preferences' one JSON file: read once at start, replaced whole and atomically
// on every flush. A file that cannot be read whole is kept beside for inspection.

#include "platform/disk.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json_fwd.hpp>

class PreferencesFile {
 public:
  // Written through `disk`, which outlives the file.
  explicit PreferencesFile(QString path, platform::Disk& disk = platform::Disk::local());
  virtual ~PreferencesFile() = default;

  const QString& path() const { return m_path; }

  // The stored values as one JSON object; {} when the file is missing. Values of a
  // kind the store never writes are left out; a file that is damaged, whole or in
  // part, is first copied beside itself ("<name>.damaged-<time>") and logged.
  nlohmann::json load();

  // Replaces the file with `bytes` atomically (written beside, synced, renamed);
  // on failure the file keeps its last content. Seam for tests that count or fail writes.
  virtual bool write(const QByteArray& bytes);
  // The last write failed for want of space.
  bool diskFull() const { return m_diskFull; }

  // Whether `value` is of a kind the store holds: text, boolean, number, list of texts.
  static bool isStorable(const nlohmann::json& value);

 private:
  void keepDamaged(bool moveAway);

  QString m_path;
  platform::Disk& m_disk;

 protected:
  bool m_diskFull = false;
};
