#pragma once
// Writes of the client's own files that failed for want of space, heard from
// any thread and told on the interface thread, where the shell tells the user.

#include <QObject>
#include <QString>

namespace platform {

class DiskFullNotice : public QObject {
  Q_OBJECT

 public:
  static DiskFullNotice& instance();

  // From any thread: a write under `path` found the disk full.
  static void report(const QString& path);

 signals:
  // On the interface thread, once per report.
  void diskFull(const QString& path);

 private:
  DiskFullNotice();
};

}  // namespace platform
