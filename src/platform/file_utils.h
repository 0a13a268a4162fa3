#pragma once
// The client's file operations: the folders under the user's Downloads folder,
// reading text in any of several encodings, cutting long texts into parts,
// saving, copying and deleting files, sizes and the temporary directory.
// Static and thread-safe: the import worker calls them on its own thread.
// File-system failures throw FileError.

#include "platform/disk.h"
#include "platform/my_file.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <functional>
#include <optional>
#include <stdexcept>

class FileError : public std::runtime_error {
 public:
  explicit FileError(const QString& message, bool diskFull = false)
      : std::runtime_error(message.toStdString()), diskFull_(diskFull) {}
  QString message() const { return QString::fromUtf8(what()); }
  // The write failed for want of space; the message says so in the user's words.
  bool diskFull() const { return diskFull_; }

 private:
  bool diskFull_;
};

class FileUtils {
 public:
  static constexpr std::array<const char*, 4> unitArr = {"B", "K", "M", "G"};

  // Folders under Downloads.
  static constexpr char kComic[] = "comic";    // downloads: bookId/chapterId/fileName
  static constexpr char kImport[] = "import";  // imported books
  static constexpr char kTmp[] = "tmp";        // parts of imported text files
  static constexpr char kImages[] = "images";  // saved pictures

  // Downloads + "/" + name, created when missing.
  static QString findPath(const QString& name);

  // Whether `segment` may become one segment of a path: refused when it is empty,
  // absolute, holds a separator, or is exactly "." or "..". Ids and names from the
  // server and from archives pass here before they name a file, so that nothing
  // lands outside its folder.
  static bool isSafeSegment(QStringView segment);
  // `base` joined with each segment; FileError when one is not a safe segment.
  static QString joinSegments(const QString& base, const QStringList& segments);

  // Writes `bytes` to `path` (parent folders created, the file replaced atomically).
  static QString saveFileByPath(const QByteArray& bytes, const QString& path,
                                platform::Disk& disk = platform::Disk::local());
  // Saves into "images"; `name` must be a safe segment.
  static QString saveImage(const QByteArray& bytes, const QString& name);

  // "" for a missing file, else heuristicDecode of it.
  static QString readAsString(const QString& path);
  // The file decoded by its byte-order mark (UTF-8, UTF-16 LE or BE), else as UTF-8
  // (strict), else GBK, else Latin-1; "无法识别编码" when it cannot be read.
  static QString heuristicDecode(const QString& path);
  // The same for bytes in memory.
  static QString decodeText(QByteArrayView bytes);

  // FileError unless `path` is a regular file that can be read: a folder named
  // like a book is refused with its reason rather than read as an empty text.
  static void checkReadableFile(const QString& path);

  // Cuts the text of `path` into parts of 100,000 units written as UTF-8 to
  // tmp/<name without extension>_<n><extension>; `name` must be a safe segment.
  static QList<MyFile> splitTxt(const QString& path, const QString& name);
  // The same into `folder` (made when missing), so that files of one name cut at
  // the same time keep their parts apart. A failure (a full disk) leaves no part.
  static QList<MyFile> splitTxt(const QString& path, const QString& name, const QString& folder,
                                platform::Disk& disk = platform::Disk::local());

  // A fresh folder under tmp for the parts of one text file, so that files of one
  // name cut at the same time keep their parts apart. Not made here.
  static QString newPartsFolder();
  // Whether `path` is a text part the client cut (named as splitTxt names it, in a
  // folder of tmp named as newPartsFolder names it): its own to move or remove.
  static bool isPart(const QString& path);
  // Removes those of `paths` that are parts, and each one's folder once it is
  // empty: an import that ends, or a part no chapter will take, leaves nothing.
  static void removeParts(const QStringList& paths);
  // Removes what imports left under tmp (a run ended while it imported): only
  // folders named as newPartsFolder names them, only part files inside them;
  // nothing else there, and no link is followed. Answers the files removed.
  static int removeLeftParts();

  // Places a copy of `file` at `destination`; the source stays untouched.
  static MyFile moveFile(const MyFile& file, const QString& destination);
  // Copies `source` to `destination` in chunks, calling `between` before each;
  // answers the bytes copied. A failure leaves the destination as it was.
  static qint64 copyFile(const QString& source, const QString& destination, const std::function<void()>& between = {},
                         platform::Disk& disk = platform::Disk::local());

  // A file (or link) is removed; a folder is emptied below, keeping its folders.
  // Links are removed, never followed. A missing path is no failure.
  static void remove(const QString& path);

  // "" below 1; else the value in the first unit (from `unit` on) at which it is at
  // most 1024, with two decimals, a space and the unit: 1536 gives "1.50 K".
  static QString formatSize(double size, const QString& unit = QStringLiteral("B"));

  // The client's own folder in the system's temporary location (created, private).
  static QString tempDirectory();
  // Bytes of all files below the temporary directory.
  static qint64 total();
  // Empties the temporary directory.
  static void clearTmp();
};
