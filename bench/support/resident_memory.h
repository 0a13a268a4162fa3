#pragma once
// The process's resident memory, read from /proc (0 where it cannot be read).

#include <QFile>
#include <QList>

#include <unistd.h>

namespace bench_support {

inline long residentBytes() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLong() * sysconf(_SC_PAGESIZE) : 0;
}

inline long residentKb() { return residentBytes() / 1024; }

}  // namespace bench_support
