/*
 * Computes a chapter's folder from its book and chapter ids, and checks that a path names a file
 * inside a given folder.
 */
#include "common/utils/file/chapter_folder.h"

#include "data/entities/book_type.h"
#include "platform/file_utils.h"

#include <QDir>
#include <QFileInfo>

QString ChapterFolder::of(const QString& bookId, const QString& chapterId) {
  try {
    const char* folder = isLocalBook(bookId) ? FileUtils::kImport : FileUtils::kComic;
    return FileUtils::joinSegments(FileUtils::findPath(QLatin1String(folder)), {bookId, chapterId});
  } catch (const FileError&) {
    // The empty text makes holds refuse every path.
    return {};
  }
}

bool ChapterFolder::holds(const QString& folder, const QString& path) {
  if (folder.isEmpty() || path.isEmpty()) return false;
  // Refused as written, before any resolving: a path that climbs names no file of a chapter.
  if (QDir::fromNativeSeparators(path).split(QLatin1Char('/')).contains(QStringLiteral(".."))) return false;
  const QFileInfo file(path);
  if (!file.isFile()) return false;
  const QString base = QFileInfo(folder).canonicalFilePath();
  const QString target = file.canonicalFilePath();
  if (base.isEmpty() || target.isEmpty()) return false;
  // The added slash keeps sibling names apart: base /c/12 does not match /c/123/1.jpg.
  return target.startsWith(base + QLatin1Char('/'));
}
