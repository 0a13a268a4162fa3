#pragma once
// A file of the client's own being written: every write reaches the system at
// once (nothing waits in a buffer to fail unseen at close), a short write is a
// failure, and a full disk is told apart from other failures. In `replace` mode
// the bytes go to a file beside the target that takes its place only once they
// are all on disk, so a failed write leaves the old file as it was. Qt's
// QSaveFile does not: it renames a file whose last buffered bytes did not fit.
// Thread-safe: each object is used by one thread at a time.

#include "platform/disk.h"

#include <QByteArrayView>
#include <QString>

namespace platform {

class OutputFile {
 public:
  enum class Mode {
    replace,   // written beside, synced, renamed over the target at commit
    truncate,  // the target itself, emptied first (a part the client made)
    append,    // the target itself, written on at its end (a download resumed)
  };

  // Written through `disk`, which outlives the object.
  OutputFile(QString path, Mode mode, Disk& disk = Disk::local());
  ~OutputFile();  // not committed: a replacing write leaves the old file as it was
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens (parent folders created); false on failure.
  bool open();
  // Writes all of `bytes` or fails.
  bool write(QByteArrayView bytes);
  // Syncs and closes; a replacing write then takes the target's place.
  bool commit();
  // Closes without a sync (a file made again from its source when lost); not for `replace`.
  bool close();
  // Closes; a replacing write is dropped, the target left as it was.
  void cancel();

  const QString& path() const { return path_; }
  bool isOpen() const { return fd_ >= 0; }
  // The failure was a full disk (or a spent quota).
  bool diskFull() const { return diskFull_; }
  // What failed, for logs: the system's words and the path.
  const QString& errorString() const { return error_; }

  // Bytes that can be written under `folder`; -1 when unknown.
  static qint64 freeBytes(const QString& folder);

 private:
  bool fail(int error, const QString& what);
  void closeFd();

  QString path_;
  QString writing_;  // the file the bytes go to: the target, or the one beside it
  Mode mode_;
  Disk& disk_;
  int fd_ = -1;
  qint64 offset_ = 0;
  bool diskFull_ = false;
  QString error_;
};

}  // namespace platform
