/*
 * Builds sample documents on disk for tests. The ZIP writer is the base of the EPUB: page names,
 * XHTML pages and generated PNGs are gathered as archive entries, tied together by a package
 * document, and written in one go. The PDF and the UTF-16 text go straight to their own files.
 * Each writer first creates the folders its path needs and answers false when it cannot open or
 * write its output.
 */
#include "support/real_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QStringEncoder>

#include <zip.h>

namespace testing_support {

bool writeZip(const QString& path, const std::vector<std::pair<std::string, QByteArray>>& entries) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  int error = 0;
  zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) return false;
  // libzip reads the buffers when the archive is closed.
  std::vector<QByteArray> kept;
  kept.reserve(entries.size());
  for (const auto& [name, bytes] : entries) {
    kept.push_back(bytes);
    // The final 0 tells libzip not to free the buffer, so the bytes stay owned here and have to
    // outlive zip_close.
    zip_source_t* source = zip_source_buffer(zip, kept.back().constData(), zip_uint64_t(kept.back().size()), 0);
    // A successful add hands the source to the archive; after a failed one it is still ours to
    // free. ZIP_FL_OVERWRITE makes a repeated name replace the earlier entry instead of failing.
    if (!source || zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
      zip_source_free(source);
      zip_discard(zip);
      return false;
    }
  }
  // The archive is written only now, so an unwritable disk shows up here rather than in the loop.
  return zip_close(zip) == 0;
}

QByteArray pngOf(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(0xC0, 0x40, 0x30));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

bool writeTextOnlyPdf(const QString& path, const QStringList& pageTexts) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QPdfWriter writer(path);
  QPainter painter(&writer);
  // The painter stays inactive when the writer cannot open the file.
  if (!painter.isActive()) return false;
  QFont font = painter.font();
  font.setPointSize(24);
  painter.setFont(font);
  for (qsizetype i = 0; i < pageTexts.size(); ++i) {
    // The writer starts on its first page, so a new one is needed only between texts; an empty
    // list still leaves one blank page.
    if (i > 0) writer.newPage();
    // At QPdfWriter's default 1200 dpi, 600 units inset the text by half an inch on each side.
    // Text too long for the rectangle does not run on to another page.
    painter.drawText(QRect(600, 600, writer.width() - 1200, writer.height() - 1200), Qt::TextWordWrap, pageTexts[i]);
  }
  return painter.end();
}

QStringList StandardEpub::pageNames(int pages) {
  QStringList names;
  // Padding to three digits keeps name order equal to reading order up to 999.png: i = 0 gives
  // 001.png, i = 11 gives 012.png.
  for (int i = 0; i < pages; ++i) names << QStringLiteral("%1.png").arg(i + 1, 3, 10, QLatin1Char('0'));
  return names;
}

namespace {

// Title and image name go in unescaped, so they must hold no XML special characters. The ../ paths
// rely on the page lying in a folder beside Styles and Images.
QByteArray xhtml(const QString& title, const QString& image) {
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
             "<!DOCTYPE html>\n"
             "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\">\n"
             "<head><title>%1</title><link href=\"../Styles/style.css\" rel=\"stylesheet\" type=\"text/css\"/></head>\n"
             "<body><div class=\"page\"><img alt=\"%1\" src=\"../Images/%2\"/></div></body>\n"
             "</html>\n")
      .arg(title, image)
      .toUtf8();
}

}  // namespace

bool writeStandardEpub(const QString& path, int pages) {
  const QStringList names = StandardEpub::pageNames(pages);
  // The cover is marked twice: by the cover-image property of EPUB 3 here, and by the older cover
  // meta in the package, which refers to the same item id.
  QString manifest =
      QStringLiteral(
          "    <item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n"
          "    <item id=\"style\" href=\"Styles/style.css\" media-type=\"text/css\"/>\n"
          "    <item id=\"cover-image\" href=\"Images/%1\" media-type=\"image/png\" properties=\"cover-image\"/>\n"
          "    <item id=\"cover\" href=\"Text/cover.xhtml\" media-type=\"application/xhtml+xml\"/>\n")
          .arg(QString::fromLatin1(StandardEpub::kCover));
  QString spine = QStringLiteral("    <itemref idref=\"cover\"/>\n");
  std::vector<std::pair<std::string, QByteArray>> entries = {
      {"mimetype", "application/epub+zip"},
      {"META-INF/container.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
       "  <rootfiles>\n"
       "    <rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>\n"
       "  </rootfiles>\n"
       "</container>\n"},
      {"OEBPS/Styles/style.css", "img { max-width: 100%; }\n"},
      {"OEBPS/toc.ncx",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?><ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\"/>"},
      {"OEBPS/Text/cover.xhtml", xhtml(QStringLiteral("封面"), QString::fromLatin1(StandardEpub::kCover))},
      {std::string("OEBPS/Images/") + StandardEpub::kCover, pngOf(200, 280)},
  };
  for (int i = 0; i < pages; ++i) {
    const QString page = QStringLiteral("page%1.xhtml").arg(i + 1);
    // The first arg fills both %1, the second fills %2 and %3. For i = 0, p1 is Text/page1.xhtml
    // and i1 is Images/001.png.
    manifest += QStringLiteral(
                    "    <item id=\"p%1\" href=\"Text/%2\" media-type=\"application/xhtml+xml\"/>\n"
                    "    <item id=\"i%1\" href=\"Images/%3\" media-type=\"image/png\"/>\n")
                    .arg(i + 1)
                    .arg(page, names[i]);
    spine += QStringLiteral("    <itemref idref=\"p%1\"/>\n").arg(i + 1);
    entries.emplace_back("OEBPS/Text/" + page.toStdString(), xhtml(QStringLiteral("第%1页").arg(i + 1), names[i]));
    entries.emplace_back("OEBPS/Images/" + names[i].toStdString(), pngOf(300 + i, 400 + i));
  }
  const QString package =
      QStringLiteral(
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
          "unique-identifier=\"bookid\">\n"
          "  <metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
          "    <dc:identifier id=\"bookid\">urn:uuid:0b7c1c1e-5d8e-4a39-9d7e-3f1d2c9a4b10</dc:identifier>\n"
          "    <dc:title>画册</dc:title><dc:language>zh</dc:language>\n"
          "    <meta name=\"cover\" content=\"cover-image\"/>\n"
          "  </metadata>\n"
          "  <manifest>\n%1  </manifest>\n"
          "  <spine toc=\"ncx\">\n%2  </spine>\n"
          "</package>\n")
          .arg(manifest, spine);
  // Inserted after the loop because the package needs the finished manifest and spine; position 2
  // keeps mimetype first and container.xml second.
  entries.insert(entries.begin() + 2, {"OEBPS/content.opf", package.toUtf8()});
  return writeZip(path, entries);
}

bool writeUtf16Text(const QString& path, const QString& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
  // "A" becomes the four bytes FF FE 41 00.
  const QByteArray bytes = encoder(text);
  return file.write(bytes) == bytes.size();
}

}  // namespace testing_support
