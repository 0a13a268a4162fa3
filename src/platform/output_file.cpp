/*
 * Writes a file through a raw descriptor, with the offset counted here and handed to the disk on
 * each write. The order is open, any number of writes, then commit, close or cancel; a write,
 * commit or close without an open descriptor fails with EBADF. Failures go through fail, which
 * records the message and whether the disk was full. In replace mode the bytes gather in a sibling
 * file that commit renames over the target.
 */
#include "platform/output_file.h"

#include "platform/disk_full_notice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool isDiskFull(int error) {
#ifdef EDQUOT
  if (error == EDQUOT) return true;
#endif
  return error == ENOSPC;
}

// A name beside `path` that no other writer of this process or another uses.
QString besideName(const QString& path) {
  // The process id separates processes and the counter separates calls within one: the first name
  // for "a.bin" in process 42 is "a.bin.writing-42-1". Staying in the target's folder lets the
  // rename work, as it cannot cross file systems.
  static std::atomic<quint64> counter{0};
  return path + QStringLiteral(".writing-%1-%2").arg(::getpid()).arg(++counter);
}

}  // namespace

OutputFile::OutputFile(QString path, Mode mode, Disk& disk) : path_(std::move(path)), mode_(mode), disk_(disk) {}

OutputFile::~OutputFile() {
  if (isOpen()) cancel();
}

qint64 OutputFile::freeBytes(const QString& folder) {
  const QStorageInfo storage(folder);
  return storage.isValid() ? storage.bytesAvailable() : -1;
}

// Takes the error as a number because errno may change before it is used; returns false so that
// callers can return its answer directly.
bool OutputFile::fail(int error, const QString& what) {
  diskFull_ = isDiskFull(error);
  if (diskFull_) DiskFullNotice::report(path_);
  error_ = QStringLiteral("%1 %2: %3").arg(what, path_, QString::fromLocal8Bit(std::strerror(error)));
  return false;
}

void OutputFile::closeFd() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool OutputFile::open() {
  if (isOpen()) return true;
  diskFull_ = false;
  error_.clear();
  // mkpath answers only yes or no, so EACCES stands in when errno holds nothing.
  if (!QDir().mkpath(QFileInfo(path_).absolutePath()))
    return fail(errno ? errno : EACCES, QStringLiteral("cannot make the folder of"));
  writing_ = mode_ == Mode::replace ? besideName(path_) : path_;
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
  // An existing file of that name makes the open fail instead of being written into.
  if (mode_ == Mode::replace) flags |= O_EXCL;
  if (mode_ == Mode::truncate) flags |= O_TRUNC;
  if (mode_ == Mode::append) flags |= O_APPEND;
  // A replacing write keeps the target's permissions; new files get the usual ones.
  mode_t permissions = 0666;
  struct stat existing {};
  // The mask drops the file type bits: 0100640 becomes 0640. Without an existing target, 0666
  // stays.
  if (mode_ == Mode::replace && ::stat(QFile::encodeName(path_).constData(), &existing) == 0)
    permissions = existing.st_mode & 07777;
  fd_ = ::open(QFile::encodeName(writing_).constData(), flags, permissions);
  if (fd_ < 0) return fail(errno, QStringLiteral("cannot open"));
  // Offsets count from the start of the file: resuming at 1000 bytes, the first write is given
  // offset 1000.
  if (mode_ == Mode::append) {
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    offset_ = end < 0 ? 0 : end;
  } else {
    offset_ = 0;
  }
  return true;
}

bool OutputFile::write(QByteArrayView bytes) {
  if (!isOpen()) return fail(EBADF, QStringLiteral("cannot write"));
  if (const int error = disk_.write(fd_, path_, offset_, bytes)) return fail(error, QStringLiteral("cannot write"));
  // Moves on only after a full write.
  offset_ += bytes.size();
  return true;
}

// A sync refused with EINVAL or EROFS is let pass, since some files cannot be synced at all.
bool OutputFile::commit() {
  if (!isOpen()) return fail(EBADF, QStringLiteral("cannot write"));
  // Some file systems report a full disk only when the data reaches it.
  if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
    // Saved first, because the close and removal in cancel may overwrite errno.
    const int error = errno;
    cancel();
    return fail(error, QStringLiteral("cannot write"));
  }
  const int closed = ::close(fd_);
  const int closeError = errno;
  // Given up whatever close answered: a second close could hit a descriptor another thread has
  // since been given.
  fd_ = -1;
  if (closed != 0 && closeError != EINTR) {
    if (mode_ == Mode::replace) QFile::remove(writing_);
    return fail(closeError, QStringLiteral("cannot write"));
  }
  if (mode_ != Mode::replace) return true;
  // The rename swaps the files in one step, so readers find either the old content or the new.
  if (::rename(QFile::encodeName(writing_).constData(), QFile::encodeName(path_).constData()) != 0) {
    const int error = errno;
    QFile::remove(writing_);
    return fail(error, QStringLiteral("cannot replace"));
  }
  return true;
}

bool OutputFile::close() {
  if (!isOpen()) return fail(EBADF, QStringLiteral("cannot write"));
  // The bytes still lie in the sibling file, so only commit can finish this mode.
  if (mode_ == Mode::replace) return commit();
  const int closed = ::close(fd_);
  const int error = errno;
  fd_ = -1;
  if (closed != 0 && error != EINTR) return fail(error, QStringLiteral("cannot write"));
  return true;
}

// In the other modes the bytes already written stay in the target. The name is empty when open
// never got as far as choosing one.
void OutputFile::cancel() {
  closeFd();
  if (mode_ == Mode::replace && !writing_.isEmpty()) QFile::remove(writing_);
}

}  // namespace platform
