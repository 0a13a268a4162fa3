/*
 * Reads and replaces the JSON file behind the preferences. load does not fail on bad content: it
 * returns what it could use, or an empty object, after keepDamaged has tried to preserve the
 * original. That has to happen at load time, since the next write replaces the whole file.
 */
#include "common/services/preferences_file.h"

#include "platform/clock.h"
#include "platform/logger.h"
#include "platform/output_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

PreferencesFile::PreferencesFile(QString path, platform::Disk& disk) : m_path(std::move(path)), m_disk(disk) {}

bool PreferencesFile::isStorable(const nlohmann::json& value) {
  if (value.is_string() || value.is_boolean() || value.is_number()) return true;
  if (!value.is_array()) return false;
  // An empty array passes, as all_of holds for no items; a single non-text item rejects the whole
  // list.
  return std::all_of(value.begin(), value.end(), [](const nlohmann::json& item) { return item.is_string(); });
}

nlohmann::json PreferencesFile::load() {
  QFile file(m_path);
  // A missing file is a normal first start, so nothing is logged or kept.
  if (!file.exists()) return nlohmann::json::object();
  if (!file.open(QIODevice::ReadOnly)) {
    logger().error(
        QStringLiteral("preferences: cannot read %1 (%2); starting with defaults").arg(m_path, file.errorString()));
    // Moving the file needs no access to its content, which a copy would.
    keepDamaged(true);
    return nlohmann::json::object();
  }
  const QByteArray bytes = file.readAll();
  file.close();

  // The last argument turns exceptions off, so broken text yields a discarded value. Valid JSON of
  // another shape, such as a bare list, is caught by is_object.
  nlohmann::json parsed = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    logger().error(QStringLiteral("preferences: damaged file %1; starting with defaults").arg(m_path));
    keepDamaged(true);
    return nlohmann::json::object();
  }
  nlohmann::json values = nlohmann::json::object();
  QStringList dropped;
  for (auto it = parsed.begin(); it != parsed.end(); ++it) {
    if (isStorable(it.value())) {
      values[it.key()] = std::move(it.value());
    } else {
      dropped << QString::fromStdString(it.key());
    }
  }
  if (!dropped.isEmpty()) {
    logger().error(QStringLiteral("preferences: unreadable values of %1 in %2; they read as their defaults")
                       .arg(dropped.join(QStringLiteral(", ")), m_path));
    // Copied rather than moved, because the file still holds the good values until the next write.
    keepDamaged(false);
  }
  return values;
}

void PreferencesFile::keepDamaged(bool moveAway) {
  const QString stamp = platform::Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString target = m_path + QStringLiteral(".damaged-") + stamp;
  // QFile's rename and copy refuse an existing target, so a second damaged file within the same
  // second gets the suffix -1, the next -2.
  for (int n = 1; QFileInfo::exists(target); ++n) target = m_path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
  const bool kept = moveAway ? QFile::rename(m_path, target) : QFile::copy(m_path, target);
  if (kept) {
    logger().error(QStringLiteral("preferences: damaged file kept as %1").arg(target));
  } else {
    logger().error(QStringLiteral("preferences: could not keep the damaged file %1").arg(m_path));
  }
}

bool PreferencesFile::write(const QByteArray& bytes) {
  platform::OutputFile file(m_path, platform::OutputFile::Mode::replace, m_disk);
  // Each step runs only if the one before succeeded, so commit is never reached after a partial
  // write.
  const bool ok = file.open() && file.write(bytes) && file.commit();
  // A successful write clears the flag again.
  m_diskFull = !ok && file.diskFull();
  if (!ok) logger().error(QStringLiteral("preferences: %1; the file keeps its last content").arg(file.errorString()));
  return ok;
}
