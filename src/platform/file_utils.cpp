/*
 * Reads, saves, cuts, copies and deletes the client's files, ending failed saves, cuts and copies
 * in a FileError. Saves and copies write in replace mode and finish with commit; text parts are
 * written in truncate mode and finish with close. Deleting code asks isLink first, so that a link
 * goes and its target stays. The folders named by newPartsFolder and the files named by splitTxt
 * are recognised later by their names and place alone, so the patterns here must change together
 * with those two methods.
 */
#include "platform/file_utils.h"

#include "platform/clock.h"
#include "platform/logger.h"
#include "platform/output_file.h"
#include "platform/string_utils.h"
#include "platform/text_encoding.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>

#include <atomic>

#ifdef Q_OS_UNIX
#include <fts.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

[[noreturn]] void fail(const QString& what, const QString& path, const QString& reason) {
  throw FileError(QStringLiteral("%1 %2: %3").arg(what, path, reason));
}

void makeFolder(const QString& path) {
  if (!QDir().mkpath(path)) fail(QStringLiteral("cannot create"), path, QStringLiteral("mkpath failed"));
}

// A Windows junction counts as a link too, or emptying a folder would go through it into another
// one.
bool isLink(const QFileInfo& info) { return info.isSymLink() || info.isJunction(); }

// The failure of a write through the file layer; a full disk in the user's words.
[[noreturn]] void failWrite(const platform::OutputFile& file) {
  if (file.diskFull()) throw FileError(QStringLiteral("磁盘空间不足，无法写入 ") + file.path(), true);
  throw FileError(file.errorString());
}

void writeAll(platform::OutputFile& file, QByteArrayView bytes) {
  if (!file.write(bytes)) failWrite(file);
}

void emptyFolder(const QString& folder) {
  const QFileInfoList entries =
      QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : entries) {
    if (entry.isDir() && !isLink(entry)) {
      emptyFolder(entry.filePath());
    } else if (!QFile::remove(entry.filePath()) && !(isLink(entry) && QDir().rmdir(entry.filePath()))) {
      fail(QStringLiteral("cannot delete"), entry.filePath(), QStringLiteral("remove failed"));
    }
  }
}

// The names newPartsFolder and splitTxt give: only such files are the client's own.
bool isPartsFolderName(const QString& name) {
  // Matches "1700000000000_3", milliseconds and a counter.
  static const QRegularExpression pattern(QStringLiteral("^\\d+_\\d+$"));
  return pattern.match(name).hasMatch();
}

bool isPartName(const QString& name) {
  // "book_12.txt" matches; "book.txt" and "_3.txt" do not, since a name must stand before the
  // underscore.
  static const QRegularExpression pattern(QStringLiteral("^.+_\\d+\\.txt$"));
  return pattern.match(name).hasMatch();
}

}  // namespace

QString FileUtils::findPath(const QString& name) {
  const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  const QString path = downloads + QLatin1Char('/') + name;
  makeFolder(path);
  return path;
}

bool FileUtils::isSafeSegment(QStringView segment) {
  // "..cover..png" is a name; only "." and ".." themselves step out of a folder.
  if (segment.isEmpty() || segment == u"." || segment == u"..") return false;
  // A backslash is refused on every platform, and a NUL would cut the name short in system calls
  // that take C strings.
  if (segment.contains(u'/') || segment.contains(u'\\') || segment.contains(QChar(0))) return false;
  // "C:x" names a drive on Windows, whatever the platform we run on.
  if (segment.size() >= 2 && segment[1] == u':' && segment[0].isLetter()) return false;
  return !QDir::isAbsolutePath(segment.toString());
}

QString FileUtils::joinSegments(const QString& base, const QStringList& segments) {
  QString path = base;
  for (const QString& segment : segments) {
    if (!isSafeSegment(segment)) throw FileError(QStringLiteral("refused path segment \"%1\"").arg(segment));
    path += QLatin1Char('/') + segment;
  }
  return path;
}

QString FileUtils::saveFileByPath(const QByteArray& bytes, const QString& path, platform::Disk& disk) {
  makeFolder(QFileInfo(path).absolutePath());
  platform::OutputFile file(path, platform::OutputFile::Mode::replace, disk);
  if (!file.open()) failWrite(file);
  writeAll(file, bytes);
  // The new content takes the place of the old file only here; a failed write has thrown before
  // this point.
  if (!file.commit()) failWrite(file);
  return path;
}

QString FileUtils::saveImage(const QByteArray& bytes, const QString& name) {
  return saveFileByPath(bytes, joinSegments(findPath(QLatin1String(kImages)), {name}));
}

QString FileUtils::readAsString(const QString& path) {
  if (!QFileInfo::exists(path)) return {};
  return heuristicDecode(path);
}

QString FileUtils::heuristicDecode(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    logger().info(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    // An unreadable file yields this text and no exception, so a caller that must tell the two
    // apart runs checkReadableFile first, as splitTxt does.
    return QStringLiteral("无法识别编码");
  }
  // Mapped rather than read: a long book is decoded straight from the page cache.
  if (file.size() > 0) {
    // The view points into the mapping, so decoding has to finish before unmap. An empty file or a
    // failed mapping falls through to the plain read below.
    if (const uchar* mapped = file.map(0, file.size())) {
      QString text = decodeText(QByteArrayView(mapped, file.size()));
      file.unmap(const_cast<uchar*>(mapped));
      return text;
    }
  }
  return decodeText(file.readAll());
}

QString FileUtils::decodeText(QByteArrayView bytes) {
  // A mark says what the bytes are; guessing would read UTF-16 as Latin-1.
  if (TextEncoding::byteOrderMark(bytes)) return TextEncoding::decode(bytes);
  // The order of the attempts matters: UTF-8 is checked strictly and seldom passes by accident,
  // GBK accepts many byte runs that are not GBK, and Latin-1 accepts anything.
  if (bytes.isValidUtf8()) return QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless)(bytes);
  logger().info(QStringLiteral("text is not UTF-8, trying GBK"));
  QStringDecoder gbk("GBK", QStringConverter::Flag::Stateless);
  // Not every Qt build can decode GBK; without it the text goes on to Latin-1. hasError tells
  // something only after the decoding call.
  if (gbk.isValid()) {
    QString text = gbk(bytes);
    if (!gbk.hasError()) return text;
  }
  logger().info(QStringLiteral("text is not GBK, reading it as Latin-1"));
  return QString::fromLatin1(bytes.data(), bytes.size());
}

QList<MyFile> FileUtils::splitTxt(const QString& path, const QString& name) {
  return splitTxt(path, name, findPath(QLatin1String(kTmp)));
}

void FileUtils::checkReadableFile(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) throw FileError(QStringLiteral("文件不存在：") + path);
  if (!info.isFile()) throw FileError(QStringLiteral("不是可以读取的文件：") + path);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw FileError(QStringLiteral("无法读取文件：") + path);
}

QList<MyFile> FileUtils::splitTxt(const QString& path, const QString& name, const QString& tmp, platform::Disk& disk) {
  if (!isSafeSegment(name)) throw FileError(QStringLiteral("refused file name \"%1\"").arg(name));
  // A missing file is let through and read as an empty text. One that exists but cannot be opened
  // stops here, before its error text could be cut into parts.
  if (QFileInfo::exists(path)) checkReadableFile(path);
  makeFolder(tmp);
  const QString text = readAsString(path);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // "book.v2.txt" gives parts "book.v2_0.txt", "book.v2_1.txt" and so on. A dot in first place
  // starts no extension: ".txt" gives ".txt_0".
  const QString base = tmp + QLatin1Char('/') + (dot > 0 ? name.left(dot) : name);
  const QString extension = dot > 0 ? name.mid(dot) : QString();

  QList<MyFile> parts;
  // The pieces are views, not copies, so text must stay alive and unchanged until the loop ends.
  const QList<QStringView> pieces = StringUtils::splitView(text);
  try {
    for (qsizetype i = 0; i < pieces.size(); ++i) {
      const QString partPath = base + QLatin1Char('_') + QString::number(i) + extension;
      // Parts are made again from the user's file, so a plain write serves; no sync.
      // An old part is removed rather than truncated: ext4 writes a truncated
      // file's new data out at close, which cost more than all the rest. One that
      // cannot be removed is truncated as before.
      QFile::remove(partPath);
      // Listed before it is opened, so that the handler below also removes a part that failed
      // halfway.
      parts << MyFile::fromPath(partPath);
      platform::OutputFile part(partPath, platform::OutputFile::Mode::truncate, disk);
      if (!part.open()) failWrite(part);
      writeAll(part, pieces[i].toUtf8());
      if (!part.close()) failWrite(part);
    }
  } catch (const FileError&) {
    // Half a book's parts would import as if they were all of it.
    for (const MyFile& part : parts) QFile::remove(part.path);
    throw;
  }
  return parts;
}

QString FileUtils::newPartsFolder() {
  static std::atomic<quint64> counter{0};
  // The atomic counter keeps two calls within one millisecond apart, also across threads:
  // "1700000000000_1", then "1700000000000_2".
  return findPath(QLatin1String(kTmp)) + QLatin1Char('/') + QString::number(platform::Clock::nowMs()) +
         QLatin1Char('_') + QString::number(++counter);
}

bool FileUtils::isPart(const QString& path) {
  const QFileInfo part(path);
  const QFileInfo folder(part.absolutePath());
  // The file's name, its folder's name and the folder's parent must all fit:
  // tmp/1700000000000_1/book_0.txt is a part, tmp/book_0.txt is not. The parent is compared as
  // cleaned path text.
  return isPartName(part.fileName()) && isPartsFolderName(folder.fileName()) &&
         QDir::cleanPath(folder.absolutePath()) == QDir::cleanPath(findPath(QLatin1String(kTmp)));
}

void FileUtils::removeParts(const QStringList& paths) {
  for (const QString& path : paths) {
    if (!isPart(path)) continue;
    const QFileInfo part(path);
    // exists() follows links and is false for a dangling one, hence the second test.
    if (part.exists() || isLink(part)) QFile::remove(path);
    QDir().rmdir(part.absolutePath());  // only when nothing else is in it
  }
}

int FileUtils::removeLeftParts() {
  const QString tmp = findPath(QLatin1String(kTmp));
  // Were tmp itself a link, the listing would show some other folder's content.
  if (isLink(QFileInfo(tmp))) return 0;
  int removed = 0;
  const QFileInfoList folders = QDir(tmp).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
  for (const QFileInfo& folder : folders) {
    if (isLink(folder) || !isPartsFolderName(folder.fileName())) continue;
    const QFileInfoList entries =
        QDir(folder.filePath()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
      if (isLink(entry) || !entry.isFile() || !isPartName(entry.fileName())) continue;
      // A file that cannot be removed is left uncounted and keeps its folder from being removed;
      // no error is raised.
      if (QFile::remove(entry.filePath())) ++removed;
    }
    QDir().rmdir(folder.filePath());  // only when nothing else is in it
  }
  return removed;
}

MyFile FileUtils::moveFile(const MyFile& file, const QString& destination) {
  copyFile(file.path, destination);
  return MyFile::fromPath(destination);
}

qint64 FileUtils::copyFile(const QString& sourcePath, const QString& destination, const std::function<void()>& between,
                           platform::Disk& disk) {
  // The source is checked and opened before anything is made at the destination, so an unreadable
  // source leaves no new folder behind.
  checkReadableFile(sourcePath);
  QFile source(sourcePath);
  if (!source.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot read"), sourcePath, source.errorString());
  makeFolder(QFileInfo(destination).absolutePath());
  platform::OutputFile target(destination, platform::OutputFile::Mode::replace, disk);
  if (!target.open()) failWrite(target);
  constexpr qint64 kChunk = 1 << 20;
  qint64 copied = 0;
  // An empty source skips the loop without a call of between, and the commit still makes an empty
  // file.
  while (!source.atEnd()) {
    // An exception thrown by between leaves before commit, which is how a caller can stop a long
    // copy.
    if (between) between();
    const QByteArray chunk = source.read(kChunk);
    // An empty chunk alone is no failure; only the source's error state tells a broken read from
    // the end of the file.
    if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
      fail(QStringLiteral("cannot read"), sourcePath, source.errorString());
    }
    writeAll(target, chunk);
    copied += chunk.size();
  }
  if (!target.commit()) failWrite(target);
  return copied;
}

void FileUtils::remove(const QString& path) {
  const QFileInfo info(path);
  // A dangling link does not "exist" but still has to be removed.
  if (!info.exists() && !isLink(info)) return;
  if (info.isDir() && !isLink(info)) {
    emptyFolder(path);
  } else if (!QFile::remove(path) && !(isLink(info) && QDir().rmdir(path))) {
    fail(QStringLiteral("cannot delete"), path, QStringLiteral("remove failed"));
  }
}

QString FileUtils::formatSize(double size, const QString& unit) {
  if (size < 1) return {};
  size_t at = 0;
  while (at < unitArr.size() && unit != QLatin1String(unitArr[at])) ++at;
  // An unknown unit is treated as the first one, "B".
  if (at == unitArr.size()) at = 0;
  // The comparison is strict and the last unit has no successor: 1024 stays "1024.00 B", 2048 from
  // "K" gives "2.00 M", and 5000 from "G" stays "5000.00 G".
  while (size > 1024 && at + 1 < unitArr.size()) {
    size /= 1024;
    ++at;
  }
  return QString::number(size, 'f', 2) + QLatin1Char(' ') + QLatin1String(unitArr[at]);
}

QString FileUtils::tempDirectory() {
  // Per user: the system's temporary location may be shared by every account.
  QString name = QStringLiteral("orvelle");
#ifdef Q_OS_UNIX
  name += QLatin1Char('-') + QString::number(::getuid());
#endif
  const QString path = QDir::tempPath() + QLatin1Char('/') + name;
  const QFileInfo info(path);
  // Tested before anything is created or emptied, since whatever stands at this name in a shared
  // location may have been put there by another account.
  if (isLink(info) || (info.exists() && !info.isDir())) {
    fail(QStringLiteral("refused temporary directory"), path, QStringLiteral("not a folder of ours"));
  }
  if (!info.exists()) {
    makeFolder(path);
    // Only a folder made just now gets its permissions set; an existing one keeps its own.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
#ifdef Q_OS_UNIX
  // A fresh QFileInfo is needed, because info may still hold what it cached before the folder was
  // made.
  if (QFileInfo(path).ownerId() != ::getuid()) {
    fail(QStringLiteral("refused temporary directory"), path, QStringLiteral("owned by another user"));
  }
#endif
  return path;
}

qint64 FileUtils::total() {
  qint64 bytes = 0;
#ifdef Q_OS_UNIX
  // One lstat per entry and no links followed, as `du` walks: tens of thousands of
  // cached files are measured in about its time.
  QByteArray root = QFile::encodeName(tempDirectory());
  char* roots[] = {root.data(), nullptr};
  // FTS_PHYSICAL reports links as themselves, and FTS_NOCHDIR leaves the working directory alone,
  // which all threads of the process share. The root buffer must outlive the walk.
  FTS* tree = fts_open(roots, FTS_PHYSICAL | FTS_NOCHDIR, nullptr);
  if (!tree) return 0;
  while (const FTSENT* entry = fts_read(tree)) {
    // Only regular files count; folders, links and unreadable entries add nothing.
    if (entry->fts_info == FTS_F) bytes += entry->fts_statp->st_size;
  }
  fts_close(tree);
#else
  QDirIterator it(tempDirectory(), QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    const QFileInfo info = it.fileInfo();
    if (!isLink(info) && info.isFile()) bytes += info.size();
  }
#endif
  return bytes;
}

// Subfolders remain, emptied. A directory that tempDirectory refuses throws before anything is
// deleted.
void FileUtils::clearTmp() { remove(tempDirectory()); }
