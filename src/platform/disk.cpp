/*
 * Writes a whole byte range to a file descriptor, repeating the system call after partial writes
 * until nothing is left or an error ends it.
 */
#include "platform/disk.h"

#include <cerrno>

#include <unistd.h>

namespace platform {

int Disk::write(int fd, const QString&, qint64, QByteArrayView bytes) {
  const char* data = bytes.data();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, size_t(left));
    if (n < 0) {
      // A signal interrupted the call before any byte was written, so the same range is tried
      // again.
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    data += n;
    left -= n;
  }
  return 0;
}

Disk& Disk::local() {
  static Disk disk;
  return disk;
}

}  // namespace platform
