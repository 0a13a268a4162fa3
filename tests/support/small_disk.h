#pragma once
// A small file system of its own for a test (a tmpfs mounted on a temporary
// folder), where the test may mount one: as root, with mounts allowed. Where it
// cannot, mounted() is false and whyNot() says why; the tests then skip only
// their real-disk variant.

#include "platform/output_file.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <unistd.h>

namespace testing_support {

class SmallDisk {
 public:
  explicit SmallDisk(qint64 bytes) {
    if (::geteuid() != 0) {
      whyNot_ = QStringLiteral("not root: no tmpfs can be mounted");
      return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
      whyNot_ = QStringLiteral("mounting a tmpfs is not allowed here: ") + QString::fromLocal8Bit(std::strerror(errno));
      return;
    }
    mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const QString& whyNot() const { return whyNot_; }
  QString path() const { return dir_.path(); }

  // Fills the disk with a file of its own until a write finds no more room.
  void fill() {
    QFile filler(path() + QStringLiteral("/filler-%1").arg(++fillers_));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) {
    }
    const QByteArray byte(1, 'f');
    while (filler.write(byte) == 1) {
    }
  }
  // Read-only from now on (or writable again).
  bool setReadOnly(bool readOnly) {
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    return ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", flags, nullptr) == 0;
  }

 private:
  QTemporaryDir dir_;
  bool mounted_ = false;
  QString whyNot_;
  int fillers_ = 0;
};

// Writes through the file layer under one of `prefixes` find the disk full while this lives.
class InjectedDiskFull {
 public:
  explicit InjectedDiskFull(const QString& prefix) : InjectedDiskFull(QStringList{prefix}) {}
  explicit InjectedDiskFull(QStringList prefixes) {
    platform::OutputFile::setFault([prefixes = std::move(prefixes)](const QString& path, qint64, qint64) {
      for (const QString& prefix : prefixes) {
        if (path.startsWith(prefix)) return ENOSPC;
      }
      return 0;
    });
  }
  ~InjectedDiskFull() { platform::OutputFile::setFault({}); }
  InjectedDiskFull(const InjectedDiskFull&) = delete;
  InjectedDiskFull& operator=(const InjectedDiskFull&) = delete;
};

}  // namespace testing_support
