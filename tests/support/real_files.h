#pragma once
// Files as users have them, written by the test that needs them (nothing is
// fetched): a PDF of text only that paints no page ground, as QPdfWriter and
// most text PDFs leave it; an EPUB laid out as the standard lays it out, with a
// cover image named "..cover..png"; a UTF-16 text that starts with its
// byte-order mark. And the ZIP writer they are made with.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// A ZIP archive of these entries, in this order; false when it cannot be written.
bool writeZip(const QString& path, const std::vector<std::pair<std::string, QByteArray>>& entries);

// A PNG of one colour.
QByteArray pngOf(int width, int height);

// One page per text, the text drawn in black and nothing else.
bool writeTextOnlyPdf(const QString& path, const QStringList& pageTexts);

// The page images of a standard EPUB, in reading order, as the archive holds them.
struct StandardEpub {
  static constexpr char kCover[] = "..cover..png";
  // Page i (from 0) is an image of 300 + i by 400 + i pixels.
  static QStringList pageNames(int pages);
};
// META-INF/container.xml naming OEBPS/content.opf (no "vol.opf"), the package with
// its default namespace, page documents in OEBPS/Text/ (XHTML with a DOCTYPE), the
// images in OEBPS/Images/: a cover page showing StandardEpub::kCover, then `pages`
// pages of one image each.
bool writeStandardEpub(const QString& path, int pages);

// `text` as UTF-16 little endian after its byte-order mark.
bool writeUtf16Text(const QString& path, const QString& text);

}  // namespace testing_support
