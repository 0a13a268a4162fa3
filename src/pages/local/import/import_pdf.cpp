#include "common/utils/tools/file_utils.h"
#include "pages/local/import/import_file.h"

#include <QBuffer>
#include <QImage>
#include <QPdfDocument>
#include <QtDebug>

#include <stdexcept>

QString ImportPDF::obCover(const QString& pdfPath, const QString& coverPath) {
  QPdfDocument document;
  QString answer;
  try {
    if (document.load(pdfPath) != QPdfDocument::Error::None) throw std::runtime_error("the PDF cannot be opened");
    if (document.pageCount() < 1) throw std::runtime_error("the PDF has no page");
    const QImage image = document.render(0, document.pagePointSize(0).toSize());
    if (image.isNull()) throw std::runtime_error("the first page cannot be rendered");
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) throw std::runtime_error("the cover cannot be encoded");
    FileUtils::saveFileByPath(png, coverPath);
    answer = coverPath;
  } catch (const std::exception& error) {
    qWarning().noquote() << QStringLiteral("异常: ") + QString::fromUtf8(error.what());
  }
  document.close();
  return answer;
}
