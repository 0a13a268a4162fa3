/*
 * Holds the groundwork the importers share, the text and audio importers, and the factory that
 * picks an importer by file ending. The factory checks the chapter's ids, its base path and the
 * source before it builds anything. An import then places its file in the chapter's folder,
 * records the size on the chapter it holds by reference, and reports a row through progress_.
 */
#include "pages/local/import/import_file.h"

#include "platform/clock.h"
#include "platform/file_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// fileName_ is taken from the member sourcePath_, because the parameter has been moved from by
// then; this relies on sourcePath_ being declared before fileName_.
ImportFile::ImportFile(QString sourcePath, LocalChatper& chapter, HandleProgress& progress, Checkpoint checkpoint,
                       platform::Disk& disk)
    : sourcePath_(std::move(sourcePath)),
      fileName_(QFileInfo(sourcePath_).fileName()),
      chapter_(chapter),
      progress_(progress),
      checkpoint_(std::move(checkpoint)),
      disk_(disk) {}

QString ImportFile::bookFolder() const {
  QStringList segments;
  segments << chapter_.bookId.value_or(QString());
  return FileUtils::joinSegments(chapter_.basePath.value_or(QString()), segments);
}

QString ImportFile::chapterFolder() const {
  QStringList segments;
  segments << chapter_.chapterId.value_or(QString());
  const QString folder = FileUtils::joinSegments(bookFolder(), segments);
  // mkpath also succeeds for a folder that already exists, and it makes the book's folder on the
  // way; importers that save a cover call this before writing there.
  if (!QDir().mkpath(folder)) throw FileError(QStringLiteral("cannot make folder ") + folder);
  return folder;
}

qint64 ImportFile::copySource(const QString& destination) const {
  return FileUtils::copyFile(sourcePath_, destination, checkpoint_, disk_);
}

// Width and height are not set here; the EPUB importer fills them in. Single-file chapters pass
// sort 0, while EPUB pages count from 1.
LocalResources ImportFile::makeRow(const QString& fileName, qint64 sort, qint64 size, qint64 mediaType) const {
  return LocalResources{.chapterId = chapter_.chapterId,
                        .bookId = chapter_.bookId,
                        .fileName = fileName,
                        .sort = sort,
                        .size = size,
                        .mediaType = mediaType,
                        .encType = 0,
                        .createTime = platform::Clock::nowMs()};
}

void ImportTXT::import() {
  QStringList segments;
  segments << fileName_;
  const QString destination = FileUtils::joinSegments(chapterFolder(), segments);
  // The part is the client's own temporary file: a rename, or a copy when that fails.
  QFile::remove(destination);
  // isPart is tested first, so that a source that is no part is not renamed. QFile::rename refuses
  // an existing target, hence the removal above.
  const bool moved = FileUtils::isPart(sourcePath_) && QFile::rename(sourcePath_, destination);
  if (!moved) FileUtils::moveFile(MyFile{sourcePath_, fileName_}, destination);
  // Measured at the destination, because the source may be gone after the move.
  const qint64 size = QFileInfo(destination).size();
  chapter_.size = size;
  progress_.completed(0, makeRow(fileName_, 0, size, 1), size);
}

void ImportAUDIO::import() {
  QStringList segments;
  segments << fileName_;
  const QString destination = FileUtils::joinSegments(chapterFolder(), segments);
  const qint64 size = copySource(destination);
  chapter_.size = size;
  progress_.completed(0, makeRow(fileName_, 0, size, 2), size);
}

std::unique_ptr<ImportFile> ImportFileFactory::createImportFile(const QString& sourcePath, LocalChatper& chapter,
                                                                HandleProgress& progress,
                                                                ImportFile::Checkpoint checkpoint,
                                                                platform::Disk& disk) {
  // Absent ids would become empty path segments in the folder helpers, so different chapters would
  // end up in one folder.
  if (!chapter.bookId || !chapter.chapterId || !chapter.basePath)
    throw FileError(QStringLiteral("a chapter without its ids or folder"));
  // A folder named like a book, or a file that cannot be read, fails with its reason.
  FileUtils::checkReadableFile(sourcePath);
  if (sourcePath.endsWith(QLatin1String(".txt")))
    return std::make_unique<ImportTXT>(sourcePath, chapter, progress, std::move(checkpoint), disk);
  if (sourcePath.endsWith(QLatin1String(".epub")))
    return std::make_unique<ImportEpub>(sourcePath, chapter, progress, std::move(checkpoint), disk);
  if (sourcePath.endsWith(QLatin1String(".pdf")))
    return std::make_unique<ImportPDF>(sourcePath, chapter, progress, std::move(checkpoint), disk);
  if (sourcePath.endsWith(QLatin1String(".mp3")) || sourcePath.endsWith(QLatin1String(".wav")))
    return std::make_unique<ImportAUDIO>(sourcePath, chapter, progress, std::move(checkpoint), disk);
  // Endings are case-sensitive: notes.txt gets ImportTXT, but notes.TXT gets null, which the
  // worker turns into a failed chapter.
  return nullptr;
}
