#include "platform/linux/font_file_pages.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstring>

namespace {

// Resident kilobytes of the mappings of `path`.
qint64 residentKb(const QByteArray& path) {
  QFile smaps(QStringLiteral("/proc/self/smaps"));
  if (!smaps.open(QIODevice::ReadOnly)) return -1;
  qint64 kb = 0;
  bool ours = false;
  // A file of /proc has no size: read until a line comes back empty.
  for (QByteArray line = smaps.readLine(); !line.isEmpty(); line = smaps.readLine()) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.isEmpty()) continue;
    if (!fields[0].endsWith(':')) {
      ours = fields.size() > 5 && fields[5] == path;
    } else if (ours && fields[0] == "Rss:" && fields.size() > 1) {
      kb += fields[1].toLongLong();
    }
  }
  return kb;
}

// A file of this process's own, mapped whole as FreeType maps a font and read.
struct MappedFile {
  MappedFile(const QString& path, int protection) : file(path) {
    QByteArray bytes(512 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 4096);
    EXPECT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
    file.write(bytes);
    file.flush();
    // Written back, as an installed font is: pages still to be written cannot be dropped.
    fsync(file.handle());
    size = bytes.size();
    data = static_cast<char*>(mmap(nullptr, size_t(size), protection, MAP_PRIVATE, file.handle(), 0));
    contents = bytes;
    read();
  }
  ~MappedFile() { munmap(data, size_t(size)); }
  int read() const {
    int sum = 0;
    for (qsizetype i = 0; i < size; i += 4096) sum += data[i];
    return sum;
  }
  bool intact() const { return std::memcmp(data, contents.constData(), size_t(size)) == 0; }
  QByteArray path() const { return file.fileName().toUtf8(); }

  QFile file;
  qsizetype size = 0;
  char* data = nullptr;
  QByteArray contents;
};

TEST(FontFilePages, ReadPagesOfFontFilesGoAndComeBackAsTheyWereOtherMappingsStay) {
  QTemporaryDir dir;
  const MappedFile font(dir.filePath(QStringLiteral("Face-Regular.ttc")), PROT_READ);
  const MappedFile data(dir.filePath(QStringLiteral("table.dat")), PROT_READ);
  MappedFile written(dir.filePath(QStringLiteral("Edited.ttf")), PROT_READ | PROT_WRITE);
  written.data[0] = 'X';  // a private copy of its own: nothing may drop it
  ASSERT_GT(residentKb(font.path()), 0);
  const qint64 dataKb = residentKb(data.path());

  platform::linux_fonts::releaseReadFontPages();
  EXPECT_EQ(residentKb(font.path()), 0) << "only this process maps the font";
  EXPECT_EQ(residentKb(data.path()), dataKb) << "not a font file";
  EXPECT_EQ(written.data[0], 'X');

  // Read again, every page holds the file's bytes.
  EXPECT_TRUE(font.intact());
  EXPECT_TRUE(data.intact());
}

QImage drawn(const QString& text, int pixelSize) {
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPixelSize(pixelSize);
  QImage image(400, 60, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(image.rect(), Qt::AlignCenter, text);
  return image;
}

bool hasInk(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) < 128) return true;
    }
  }
  return false;
}

TEST(FontFilePages, TextDrawnBeforeAndGlyphsFirstDrawnAfterAReleaseLookRight) {
  const QString shown = QStringLiteral("漫画小说听书");
  const QImage first = drawn(shown, 24);
  ASSERT_TRUE(hasInk(first));
  platform::linux_fonts::releaseReadFontPages();
  EXPECT_TRUE(hasInk(drawn(QStringLiteral("章节评论签到"), 31))) << "new glyphs read from the file again";
  EXPECT_EQ(drawn(shown, 24), first);
}

}  // namespace
