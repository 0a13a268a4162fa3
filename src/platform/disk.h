#pragma once
// Where the client's own files are written: the machine's disk, or one a caller
// gives in its place (a full one). Writers take it from whoever makes them and
// hand it to the OutputFiles they open. Thread-safe: workers write through it.

#include <QByteArrayView>
#include <QString>

namespace platform {

class Disk {
 public:
  virtual ~Disk() = default;

  // Writes all of `bytes` to `fd`, the open file `path` that holds `offset` bytes
  // so far. Answers 0, or the errno of the failure (ENOSPC for a full disk); a
  // write the system takes no byte of counts as a full disk.
  virtual int write(int fd, const QString& path, qint64 offset, QByteArrayView bytes);

  // The machine's own disk.
  static Disk& local();
};

}  // namespace platform
