/*
 * Turns an EPUB into page files and one row per page. It walks the image entries in reading order,
 * saves each under its bare file name and reports pages through progress_ as they finish. Images
 * named as covers go to the book's folder and become no page.
 */
#include "pages/local/import/epub_utils.h"
#include "pages/local/import/import_file.h"
#include "platform/file_utils.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

namespace {
QSize sizeOfImage(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  // Asks the reader for the dimensions alone, without decoding the picture; a format it cannot
  // size gives 0 x 0 and the page is kept.
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  return size.isValid() ? size : QSize(0, 0);
}
}  // namespace

void ImportEpub::import() {
  const qint64 length = QFileInfo(sourcePath_).size();
  const EpubArchive archive(sourcePath_);
  const QList<QString> images = EpubUtils::readEpubImages(archive, checkpoint_);

  QString coverPath;
  qint64 pages = 0;
  qint64 bytesDone = 0;
  const QString folder = chapterFolder();
  for (const QString& entry : images) {
    if (checkpoint_) checkpoint_();
    QStringList segments;
    segments << QFileInfo(entry).fileName();
    const QString name = segments.front();
    const QByteArray bytes = archive.read(entry);
    // The test is case-sensitive and matches anywhere in the name. For cover.jpg, 1.jpg, 2.jpg the
    // pages get sort 1 and 2, since continue skips the count.
    if (name.contains(QLatin1String("cover"))) {
      coverPath = FileUtils::saveFileByPath(bytes, FileUtils::joinSegments(bookFolder(), segments), disk_);
      continue;
    }
    FileUtils::saveFileByPath(bytes, FileUtils::joinSegments(folder, segments), disk_);
    const QSize size = sizeOfImage(bytes);
    chapter_.chapterCover = coverPath;
    // The size of the whole archive, not the sum of its pages.
    chapter_.size = length;
    ++pages;
    const qint64 entrySize = archive.sizeOf(entry);
    bytesDone += entrySize;
    LocalResources row = makeRow(name, pages, entrySize, 0);
    row.width = size.width();
    row.height = size.height();
    progress_.finishedPart(std::move(row), pages, bytesDone);
  }
  // A book with no page would open on nothing: the chapter fails and says why.
  if (pages == 0) throw EpubError(QString::fromUtf8(kNoPageImage));
}
