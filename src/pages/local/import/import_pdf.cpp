/*
 * Imports a PDF by copying it into the chapter's folder, opening the copy with Qt's PDF reader and
 * rendering its first page as the cover. The copy is checked rather than the source, since it is
 * the file that is kept. A document that cannot be opened fails the chapter, while a cover that
 * cannot be made does not.
 */
#include "pages/local/import/import_file.h"
#include "platform/file_utils.h"
#include "platform/pdf_engine.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPdfDocument>
#include <QtDebug>

#include <stdexcept>

namespace {

// Why the reader could not open the document; "" when it can.
QString openingFailure(QPdfDocument& document, const QString& path) {
  switch (document.load(path)) {
    case QPdfDocument::Error::None:
      return document.pageCount() > 0 ? QString() : QStringLiteral("PDF 文件没有页面");
    case QPdfDocument::Error::FileNotFound:
      return QStringLiteral("文件不存在：") + path;
    case QPdfDocument::Error::IncorrectPassword:
    case QPdfDocument::Error::UnsupportedSecurityScheme:
      return QStringLiteral("PDF 文件有密码保护，无法打开");
    default:
      return QStringLiteral("不是可以打开的 PDF 文件");
  }
}

}  // namespace

void ImportPDF::import() {
  QStringList segments;
  segments << fileName_;
  const QString destination = FileUtils::joinSegments(chapterFolder(), segments);
  const qint64 size = copySource(destination);
  // Loading and rendering have no checkpoint of their own, so a cancel is caught here before they
  // start.
  if (checkpoint_) checkpoint_();
  // A file the reader cannot open is no book: the chapter fails with the reason
  // rather than ending done on a document that shows nothing.
  QPdfDocument document;
  if (const QString why = openingFailure(document, destination); !why.isEmpty()) {
    QFile::remove(destination);
    throw FileError(why);
  }
  QStringList cover;
  cover << QStringLiteral("cover.png");
  // An empty path is accepted here: updateDb skips it when it looks for a book cover.
  chapter_.chapterCover = obCover(document, FileUtils::joinSegments(bookFolder(), cover));
  document.close();
  chapter_.size = size;
  progress_.completed(0, makeRow(fileName_, 0, size, 3), size);
}

QString ImportPDF::obCover(QPdfDocument& document, const QString& coverPath) const {
  try {
    // One pixel per point: an A4 page of about 595.3 x 841.9 points is asked for at 595 x 842.
    const QImage image = platform::PdfEngine::renderOnPaper(document, 0, document.pagePointSize(0).toSize());
    if (image.isNull()) throw std::runtime_error("the first page cannot be rendered");
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Encoded in memory first, so that the file itself is written through disk_.
    if (!image.save(&buffer, "PNG")) throw std::runtime_error("the cover cannot be encoded");
    FileUtils::saveFileByPath(png, coverPath, disk_);
    return coverPath;
  } catch (const std::exception& error) {
    qWarning().noquote() << QStringLiteral("异常: ") + QString::fromUtf8(error.what());
  }
  return QString();
}
