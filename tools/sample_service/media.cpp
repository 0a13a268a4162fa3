/*
 * Makes images, PDF documents, texts and speech on request and keeps each result under a key;
 * colours and shapes come from hashes of seeds, not from random numbers. chapterFiles and picture
 * pass cached() a key and a function that makes the files, which runs when neither memory nor the
 * disk folder has the item. makeChapter picks a maker by file kind, and pictures go straight to
 * pageImage. Threads share the map of entries under mutex_, while each entry has its own lock for
 * the making. Callers get shared pointers to const data and read it without a lock.
 */
#include "media.h"

#include "build_settings.h"
#include "catalogue.h"
#include "sample_service.h"
#include "speech.h"
#include "text_gen.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPdfWriter>
#include <QStringEncoder>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <optional>

#include <unistd.h>

namespace sample {
namespace {

// FNV-1a, with the product wrapping at 32 bits. Unlike std::hash it is sure to give the same value
// in every process, which diskPath needs to find kept items again. A change here alters tints and
// shapes as well.
uint32_t hashOf(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

// The seed picks only the hue, 0 to 359, so two values for one seed are a lighter and a darker
// shade of the same colour. value has to lie within 0 to 255.
QColor tint(const std::string& seed, int value) { return QColor::fromHsv(int(hashOf(seed) % 360), 80, value); }

// Seven-segment digits: page numbers without fonts, so that media can be made on
// any thread and with or without a GUI application.
void drawNumber(QPainter& p, const QRectF& box, int number, const QColor& color) {
  // Bit s of an entry switches segments[s] on, so the order of the rectangles below has to match
  // these masks.
  static const int kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  // number must not be negative: each character becomes an index into kSegments, and a minus sign
  // has no entry.
  const std::string digits = std::to_string(number);
  const qreal cellWidth = box.width() / static_cast<qreal>(digits.size());
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  for (size_t i = 0; i < digits.size(); ++i) {
    // A digit takes the middle 76 % of its cell. For 42 in a box 100 wide, the cells are 50 wide
    // and the digits 38, starting at 6 and 56.
    const qreal x = box.left() + cellWidth * static_cast<qreal>(i) + cellWidth * 0.12;
    const qreal y = box.top();
    const qreal w = cellWidth * 0.76, h = box.height(), t = w * 0.2, half = h / 2;
    const QRectF segments[7] = {{x + t, y, w - 2 * t, t},
                                {x + w - t, y + t, t, half - 1.5 * t},
                                {x + w - t, y + half + 0.5 * t, t, half - 1.5 * t},
                                {x + t, y + h - t, w - 2 * t, t},
                                {x, y + half + 0.5 * t, t, half - 1.5 * t},
                                {x, y + t, t, half - 1.5 * t},
                                {x + t, y + half - 0.5 * t, w - 2 * t, t}};
    const int mask = kSegments[digits[i] - '0'];
    for (int s = 0; s < 7; ++s)
      if (mask & (1 << s)) p.drawRect(segments[s]);
  }
  p.restore();
}

// A comic page: three panels with shapes over the book's colour, the number in the last one.
void paintPage(QPainter& p, const QRectF& area, const std::string& colourSeed, const std::string& shapeSeed,
               int number) {
  QLinearGradient background(area.topLeft(), area.bottomLeft());
  background.setColorAt(0, tint(colourSeed, 245));
  background.setColorAt(1, tint(colourSeed, 170));
  p.fillRect(area, background);
  const qreal margin = area.width() * 0.05;
  // Three panels and four margins fill the height. A 600 x 900 page has a margin of 30 and panels
  // 260 high, with tops at 30, 320 and 610.
  const qreal panelHeight = (area.height() - 4 * margin) / 3;
  uint32_t r = hashOf(shapeSeed);
  // A linear congruential generator seeded by the shape seed. The state wraps at 32 bits, and the
  // shift drops the low bits, which repeat soonest. Each call moves the state on, so one more call
  // anywhere changes the later shapes of the page.
  auto next = [&r] { return (r = r * 1664525u + 1013904223u) >> 8; };
  for (int i = 0; i < 3; ++i) {
    const QRectF panel(area.left() + margin, area.top() + margin + i * (panelHeight + margin),
                       area.width() - 2 * margin, panelHeight);
    p.setPen(QPen(Qt::black, area.width() * 0.008));
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawRect(panel);
    p.setPen(Qt::NoPen);
    for (int k = 0; k < 4; ++k) {
      // The radius is 0.10 to 0.29 of the panel's height, and the centre stays a radius away from
      // each edge, which keeps the circle inside the panel.
      const qreal radius = panel.height() * (0.1 + (next() % 20) / 100.0);
      const QPointF centre(panel.left() + radius + (next() % 1000) / 1000.0 * (panel.width() - 2 * radius),
                           panel.top() + radius + (next() % 1000) / 1000.0 * (panel.height() - 2 * radius));
      p.setBrush(tint(shapeSeed + char('a' + k), 120 + int(next() % 100)));
      p.drawEllipse(centre, radius, radius);
    }
  }
  // The same rectangle as the loop's third panel, so the two formulas have to change together.
  const QRectF last(area.left() + margin, area.top() + 3 * margin + 2 * panelHeight, area.width() - 2 * margin,
                    panelHeight);
  const qreal digitHeight = last.height() * 0.45;
  // A digit counts as 0.6 of its height in width, so the badge grows with the number: three digits
  // make this three times as wide as one.
  const qreal width = digitHeight * 0.6 * static_cast<qreal>(std::to_string(number).size());
  const QRectF badge(last.center().x() - width / 2 - digitHeight * 0.2, last.center().y() - digitHeight * 0.7,
                     width + digitHeight * 0.4, digitHeight * 1.4);
  p.setBrush(Qt::white);
  p.setPen(QPen(Qt::black, area.width() * 0.006));
  p.drawRoundedRect(badge, digitHeight * 0.2, digitHeight * 0.2);
  drawNumber(p, badge.adjusted(digitHeight * 0.2, digitHeight * 0.2, -digitHeight * 0.2, -digitHeight * 0.2), number,
             Qt::black);
}

std::string pageImage(int width, int height, const std::string& colourSeed, const std::string& shapeSeed, int number,
                      const char* format) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Up to twice as high as wide, an image is one page and shows number; a higher one is a strip,
  // which ignores number and counts from 1.
  if (height <= 2 * width) {
    paintPage(p, QRectF(0, 0, width, height), colourSeed, shapeSeed, number);
  } else {
    // A webtoon strip: pages of the usual shape one below the other, numbered down the strip.
    const qreal pageHeight = width * 1.5;
    // At 800 x 3000 a page is 1200 high, so pages start at 0, 1200 and 2400, and the last is cut
    // to 600. The index in the shape seed gives each page its own shapes.
    for (int i = 0; i * pageHeight < height; ++i)
      paintPage(p, QRectF(0, i * pageHeight, width, std::min<qreal>(pageHeight, height - i * pageHeight)), colourSeed,
                shapeSeed + "/" + std::to_string(i), i + 1);
  }
  p.end();
  return encodedImage(image, format);
}

std::string pdfDocument(const std::string& colourSeed, const std::string& shapeSeed, int pages) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  {
    // The block ends the painter first and the writer second, which completes the document in the
    // buffer before out is copied below.
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // With 72 dots per inch, a painter unit is one PDF point.
    writer.setResolution(72);
    writer.setCreator(QStringLiteral("Orvelle sample service"));
    QPainter p(&writer);
    const QRectF area(0, 0, writer.width(), writer.height());
    for (int page = 1; page <= pages; ++page) {
      // The writer starts with a page of its own, so a new one is needed only between pages;
      // otherwise the document would open with a blank one.
      if (page > 1) writer.newPage();
      paintPage(p, area, colourSeed, shapeSeed + "#" + std::to_string(page), page);
    }
  }
  return out.toStdString();
}

// Milliseconds are cut off, not rounded: 3725900 becomes 3725 seconds and gives [01:02:05].
std::string mark(int ms) {
  const int s = ms / 1000;
  char buf[16];
  std::snprintf(buf, sizeof buf, "[%02d:%02d:%02d]", s / 3600, s / 60 % 60, s % 60);
  return buf;
}

// The chapter's sentences, each behind the mark of its start, three to a paragraph.
std::string timedText(const std::vector<std::string>& sentences, const std::vector<int>& startsMs) {
  // startsMs needs an entry for each sentence. The line break comes before the fourth, seventh and
  // so on, so the text does not end with one.
  std::string out;
  for (size_t i = 0; i < sentences.size(); ++i) {
    if (i > 0 && i % 3 == 0) out += "\n";
    out += mark(startsMs[i]) + sentences[i];
  }
  return out;
}

std::string gbk(const std::string& utf8) {
  QStringEncoder encoder("GBK");
  // The encoder takes UTF-16, hence the step through QString.
  const QByteArray bytes = encoder(QString::fromStdString(utf8));
  return bytes.toStdString();
}

// Files are keyed by name, so of two chapter files with the same name the later one stays. Page
// numbers and shape seeds follow the position in the list, counted from 1.
MediaStore::Files makeChapter(const Book& book, const Chapter& chapter, bool speech) {
  MediaStore::Files files;
  const std::string seed = book.bookId + "/" + chapter.chapterId;
  std::vector<std::string> lines;
  std::optional<SpeechAudio> audio;
  // Speech is made at most once per chapter and only if a file needs it. The timed text and the
  // audio then come from the same sentences, so the marks fit the sound.
  auto spoken = [&]() -> const SpeechAudio& {
    if (!audio) {
      lines = text::sentences(seed, book.bookType == "3" ? 9 : 4);
      audio = speak(lines, speech);
    }
    return *audio;
  };
  for (size_t i = 0; i < chapter.files.size(); ++i) {
    const ChapterFile& f = chapter.files[i];
    const std::string shapes = seed + "#" + std::to_string(i + 1);
    const int page = static_cast<int>(i + 1);
    switch (f.kind) {
      case FileKind::Png:
        files[f.fileName] = pageImage(f.width, f.height, book.bookId, shapes, page, "PNG");
        break;
      case FileKind::Jpeg:
        files[f.fileName] = pageImage(f.width, f.height, book.bookId, shapes, page, "JPEG");
        break;
      case FileKind::Pdf:
        files[f.fileName] = pdfDocument(book.bookId, shapes, 3);
        break;
      case FileKind::Text:
        files[f.fileName] = text::chapterText(book.bookId, chapter.chapterId);
        break;
      case FileKind::EnvelopedText:
        // dump() quotes and escapes the text, so the envelope carries it as a JSON string.
        files[f.fileName] = SampleService::envelope(
            200, "success", nlohmann::json(text::chapterText(book.bookId, chapter.chapterId)).dump());
        break;
      case FileKind::GbkText:
        files[f.fileName] = gbk(text::chapterText(book.bookId, chapter.chapterId));
        break;
      case FileKind::RefusingEnvelope:
        files[f.fileName] = SampleService::envelope(404, "章节内容不存在", "null");
        break;
      case FileKind::EmptyText:
        files[f.fileName] = "";
        break;
      case FileKind::TimedText:
        // lines is still empty when this case comes first; it is passed by reference, and spoken()
        // fills it before timedText runs.
        files[f.fileName] = timedText(lines, spoken().startsMs);
        break;
      case FileKind::Speech:
        files[f.fileName] = spoken().wav;
        break;
    }
  }
  return files;
}

// Dots and slashes are refused, so a name cannot lead to another folder or hide a second
// extension. The cast is needed because isalnum is undefined for negative char values.
bool plainName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  return true;
}

// "covers/<name>.jpg" and the like: the name between the folder and the extension.
std::optional<std::string> nameIn(const std::string& path, const std::string& folder, const std::string& extension) {
  // The length must exceed folder and extension together, which rules out an empty name and an
  // overlap of the two. "covers/b12.jpg" has 14 characters against 11, which leaves "b12".
  if (path.size() <= folder.size() + extension.size() || path.rfind(folder, 0) != 0 ||
      path.compare(path.size() - extension.size(), extension.size(), extension) != 0)
    return std::nullopt;
  std::string name = path.substr(folder.size(), path.size() - folder.size() - extension.size());
  if (!plainName(name)) return std::nullopt;
  return name;
}

// Joins the digits wherever they stand: "b12c3" gives 123, a name without digits 0. The limit
// stops at six significant digits, so n cannot overflow.
int numberIn(const std::string& name) {
  int n = 0;
  for (char c : name)
    if (std::isdigit(static_cast<unsigned char>(c)) && n < 100000) n = n * 10 + (c - '0');
  return n;
}

}  // namespace

std::string encodedImage(const QImage& image, const char* format) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  // -1 leaves the quality to Qt's default for the format.
  image.save(&buffer, format, qstrcmp(format, "JPEG") == 0 ? 85 : -1);
  return out.toStdString();
}

std::string scrambled(std::string bytes) {
  // Works on its own copy and keeps the length; 2500 bytes have three of them changed.
  for (size_t i = 0; i < bytes.size(); i += 1024) bytes[i] = static_cast<char>(bytes[i] ^ build_settings::kImageXor);
  return bytes;
}

namespace {

// A kept item: the count of files, then each file's name and bytes, each behind its length.
std::optional<MediaStore::Files> readKeptFiles(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  MediaStore::Files files;
  bool ok = true;
  // Once ok is false the later reads do nothing, so the steps below need no checks of their own.
  // Lengths are raw 64-bit values in the machine's byte order, as keepFiles writes them.
  auto readLength = [&](uint64_t& n) { ok = ok && std::fread(&n, sizeof n, 1, file) == 1; };
  auto readBytes = [&](std::string& out, uint64_t n) {
    // Stops a damaged length from asking for a huge allocation; an item's name or bytes may take
    // up to 4 GiB.
    if (!ok || n > (uint64_t(1) << 32)) {
      ok = false;
      return;
    }
    out.resize(n);
    ok = n == 0 || std::fread(out.data(), 1, n, file) == n;
  };
  uint64_t count = 0;
  readLength(count);
  for (uint64_t i = 0; ok && i < count; ++i) {
    uint64_t nameLength = 0, size = 0;
    std::string name, bytes;
    readLength(nameLength);
    readBytes(name, nameLength);
    readLength(size);
    readBytes(bytes, size);
    files[name] = std::move(bytes);
  }
  std::fclose(file);
  // A short or damaged file counts as absent, so cached() makes the item again and replaces it.
  if (!ok) return std::nullopt;
  return files;
}

// Written under a name of this process's own and renamed into place, so that a
// reader in another process sees the whole item or none.
void keepFiles(const std::string& path, const MediaStore::Files& files) {
  const std::string part = path + ".part" + std::to_string(::getpid());
  std::FILE* file = std::fopen(part.c_str(), "wb");
  // A failure to write is not reported: the item is still served from memory, and another process
  // has to make it itself.
  if (!file) return;
  bool ok = true;
  auto writeLength = [&](uint64_t n) { ok = ok && std::fwrite(&n, sizeof n, 1, file) == 1; };
  auto writeBytes = [&](const std::string& bytes) {
    writeLength(bytes.size());
    ok = ok && (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
  };
  writeLength(files.size());
  for (const auto& [name, bytes] : files) {
    writeBytes(name);
    writeBytes(bytes);
  }
  // fclose stands first so that it runs even after a failed write; it also reports errors from the
  // last buffered bytes.
  ok = std::fclose(file) == 0 && ok;
  if (!ok || std::rename(part.c_str(), path.c_str()) != 0) std::remove(part.c_str());
}

}  // namespace

// The first 48 characters keep the name readable, and the hash of the whole key separates keys
// that differ later or only in replaced characters. The key does not say how the sound was made,
// so the suffix keeps the items of the two speech settings apart.
std::string MediaStore::diskPath(const std::string& key) const {
  std::string name;
  for (char c : key.substr(0, 48)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  char hash[16];
  std::snprintf(hash, sizeof hash, "%08x", hashOf(key));
  return diskCache_ + "/" + name + "-" + hash + (speech_ ? "" : "-tones") + ".media";
}

template <typename Make>
std::shared_ptr<const MediaStore::Files> MediaStore::cached(const std::string& key, Make make) {
  std::shared_ptr<Entry> entry;
  {
    std::lock_guard lock(mutex_);
    // mutex_ covers only the lookup, so a slow item does not hold up requests for others. The
    // copied pointer is used after the unlock instead of the reference into the map.
    auto& slot = entries_[key];
    if (!slot) slot = std::make_shared<Entry>();
    entry = slot;
  }
  // A second caller for the same key waits here and then finds the files ready. If make throws,
  // files stays null and the next caller tries again.
  std::lock_guard lock(entry->mutex);
  if (!entry->files) {
    std::optional<Files> kept = diskCache_.empty() ? std::nullopt : readKeptFiles(diskPath(key));
    if (!kept) {
      kept = make();
      if (!diskCache_.empty()) keepFiles(diskPath(key), *kept);
    }
    entry->files = std::make_shared<const Files>(std::move(*kept));
    // Items read from disk count as well as those made here.
    ++made_;
  }
  return entry->files;
}

std::shared_ptr<const MediaStore::Files> MediaStore::chapterFiles(const Book& book, const Chapter& chapter) {
  // What the made files depend on, so that a kept item never stands for other files.
  std::string key = "chapter:" + book.bookId + "/" + chapter.chapterId + ":" + book.bookType;
  for (const ChapterFile& f : chapter.files)
    key += ":" + f.fileName + "," + std::to_string(int(f.kind)) + "," + std::to_string(f.width) + "x" +
           std::to_string(f.height);
  // The lambda may hold references to book and chapter because cached() runs it before it returns.
  return cached(key, [&] { return makeChapter(book, chapter, speech_); });
}

std::shared_ptr<const std::string> MediaStore::picture(const std::string& path) {
  struct Kind {
    const char* folder;
    const char* extension;
    int width, height;
    const char* format;
  };
  static const Kind kinds[] = {{"covers/", ".jpg", 300, 400, "JPEG"},
                               {"banners/", ".jpg", 750, 360, "JPEG"},
                               {"avatars/", ".png", 120, 120, "PNG"}};
  for (const Kind& kind : kinds) {
    const auto name = nameIn(path, kind.folder, kind.extension);
    if (!name) continue;
    // The name is the colour seed, as the book id is for chapter pages, so a cover named by that
    // id shares their hue. "covers/b12.jpg" shows the number 12.
    const auto files = cached("picture:" + path, [&] {
      return Files{{path, pageImage(kind.width, kind.height, *name, path, numberIn(*name), kind.format)}};
    });
    // Points at the single string but shares ownership of the whole map, so the bytes live as long
    // as the caller holds the pointer.
    return std::shared_ptr<const std::string>(files, &files->begin()->second);
  }
  return nullptr;
}

size_t MediaStore::madeCount() const { return made_; }

}  // namespace sample
