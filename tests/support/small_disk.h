#pragma once
// A small file system of its own for a test (a tmpfs mounted on a temporary
// folder), where the test may mount one: as root, with mounts allowed. Where it
// cannot, mounted() is false and whyNot() says why; the tests then skip only
// their real-disk variant.

#include "platform/disk.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>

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

// The machine's disk, but a write the fault answers an errno for (ENOSPC) fails
// as the system would fail it. Give it to the writers under test; it outlives them.
class FaultyDisk final : public platform::Disk {
 public:
  // Asked before each write with the path and the file's length so far; 0 lets it through.
  using Fault = std::function<int(const QString& path, qint64 offset, qint64 size)>;

  FaultyDisk() = default;
  // Full under each of `prefixes` from the start.
  explicit FaultyDisk(QStringList prefixes) { fillUnder(std::move(prefixes)); }

  void setFault(Fault fault) {
    std::lock_guard lock(mutex_);
    fault_ = std::move(fault);
  }
  // Writes under one of `prefixes` find the disk full.
  void fillUnder(QStringList prefixes) {
    setFault([prefixes = std::move(prefixes)](const QString& path, qint64, qint64) {
      for (const QString& prefix : prefixes) {
        if (path.startsWith(prefix)) return ENOSPC;
      }
      return 0;
    });
  }
  void makeRoom() { setFault({}); }

  int write(int fd, const QString& path, qint64 offset, QByteArrayView bytes) override {
    if (const int error = faultOf(path, offset, bytes.size())) return error;
    return platform::Disk::write(fd, path, offset, bytes);
  }

 private:
  int faultOf(const QString& path, qint64 offset, qint64 size) {
    std::lock_guard lock(mutex_);
    return fault_ ? fault_(path, offset, size) : 0;
  }

  std::mutex mutex_;
  Fault fault_;
};

}  // namespace testing_support
