// What one comic chapter becomes in each mode: the order of pages, spreads read
// right to left, the comment tile, the load tag, the locked chapter's end and the
// face of a chapter refused without its files.

#include <gtest/gtest.h>

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "pages/comic/list/comic_cache_items.h"
#include "pages/comic/list/comic_entry_sequence.h"
#include "pages/comic/pdf/pdf_document_wrap.h"

namespace {

// Stands in for the title, tile and tag so that a test can tell them by name. It builds no widget,
// as these tests only look at the entries and never mount them.
struct Marker final : ItemBuilder {
  explicit Marker(QString name) : name(std::move(name)) {}
  QWidget* builder(QWidget*, int, double) override { return nullptr; }
  QString name;
};

// Title and tile are made from the chapter's item, the tag from nothing; each call gives a new
// Marker.
ComicEntryParts markers() {
  return {[](const CacheItem&) { return std::make_shared<Marker>("title"); },
          [](const CacheItem&) { return std::make_shared<Marker>("tile"); },
          [] { return std::make_shared<Marker>("tag"); }};
}

QString fileName(const ObtainingResourcesResponse& f) { return f.fileName.value_or("?"); }

// Each entry as text: "title", "v:p2*" (vertical, last), "h:p1", "(p2,p1)", "(p3,tile)", "pdf:2", "tile", "tag".
QStringList describe(const std::vector<BodyEntitys::Entry>& entries) {
  QStringList out;
  // Names one half of a spread: a file, a PDF page number or a builder. The cast to Marker is
  // unchecked and holds because the builder put in a spread here is the tile from markers(). The
  // QString return type is spelled out since std::visit needs the same type from every
  // alternative.
  const auto element = [](const auto& e) -> QString {
    using T = std::decay_t<decltype(e)>;
    if constexpr (std::is_same_v<T, ObtainingResourcesResponse>)
      return fileName(e);
    else if constexpr (std::is_same_v<T, int>)
      return QString::number(e);
    else
      return static_cast<Marker*>(e.get())->name;
  };
  // An entry of a kind not listed becomes "?", so it shows up in the failed comparison instead of
  // being dropped.
  for (const auto& entry : entries) {
    if (auto* m = dynamic_cast<Marker*>(entry.get()))
      out << m->name;
    else if (auto* v = dynamic_cast<ImageVerticalBuilder*>(entry.get()))
      out << "v:" + fileName(v->file) + (v->last ? "*" : "");
    else if (auto* h = dynamic_cast<ImageHorizontallyTwoBuilder*>(entry.get()))
      out << "(" + std::visit(element, h->pair[0]) + "," + std::visit(element, h->pair[1]) + ")";
    else if (auto* s = dynamic_cast<ImageHorizontallyBuilder*>(entry.get()))
      out << "h:" + fileName(s->file);
    else if (auto* pv = dynamic_cast<PdfVerticalBuilder*>(entry.get()))
      out << QString("pv:%1%2").arg(pv->page).arg(pv->last ? "*" : "");
    else if (auto* p2 = dynamic_cast<PdfHorizontallyTwoBuilder*>(entry.get()))
      out << "(" + std::visit(element, p2->pair[0]) + "," + std::visit(element, p2->pair[1]) + ")";
    else if (auto* ph = dynamic_cast<PdfHorizontallyBuilder*>(entry.get()))
      out << QString("ph:%1").arg(ph->page);
    else if (dynamic_cast<LockedChapterBuilder*>(entry.get()))
      out << "locked";
    else
      out << "?";
  }
  return out;
}

// `lock`: its number as the server sends it.
std::unique_ptr<ImageCacheItem> images(int n, int lock = 2) {
  // The files are named p0, p1 and so on, the names describe() prints; the addresses are not
  // fetched, since no entry is built into a widget.
  auto item = std::make_unique<ImageCacheItem>(3, "第4话", "100104", "1001", static_cast<ChapterLock>(lock));
  for (int i = 0; i < n; ++i) {
    ObtainingResourcesResponse f;
    f.url = "http://x/p" + QString::number(i);
    f.fileName = "p" + QString::number(i);
    f.mediaType = 0;
    item->data.push_back(f);
  }
  return item;
}

// The file is named after its page count, so a second call with the same count in one directory
// writes over the first.
std::shared_ptr<PdfDocumentWrap> pdfOf(int pages, const QTemporaryDir& dir) {
  const QString path = dir.path() + QString("/d%1.pdf").arg(pages);
  {
    // The inner scope ends the painter and then the writer, which completes the file before it is
    // opened for reading.
    QPdfWriter writer(path);
    QPainter p(&writer);
    for (int i = 0; i < pages; ++i) {
      // The writer starts with a page of its own, so a new one is asked for only from the second
      // on.
      if (i) writer.newPage();
      p.drawText(100, 100, QString::number(i + 1));
    }
  }
  return PdfDocumentWrap::openFile(path);
}

// In two-page mode the later page stands first in each pair. Five files give (p1,p0), (p3,p2) and
// then p4 sharing its spread with the tile; four leave no gap, so the tile follows alone. Lock 3
// drops the tag in every mode.
TEST(ComicEntrySequence, ImageChaptersInEachMode) {
  struct Case {
    ComicMode mode;
    int files;
    int lock;
    bool local;
    QStringList expected;
  } cases[] = {
      {ComicMode::vertical, 3, 2, false, {"title", "v:p0", "v:p1", "v:p2*", "tile", "tag"}},
      {ComicMode::single, 2, 2, false, {"h:p0", "h:p1", "tile", "tag"}},
      {ComicMode::single, 2, 2, true, {"h:p0", "h:p1", "tile", "tag"}},  // a local book keeps its (blank) tile
      {ComicMode::two, 5, 2, false, {"(p1,p0)", "(p3,p2)", "(p4,tile)", "tag"}},
      {ComicMode::two, 4, 2, false, {"(p1,p0)", "(p3,p2)", "tile", "tag"}},
      {ComicMode::two, 0, 2, false, {"tag"}},
      {ComicMode::vertical, 2, 3, false, {"title", "v:p0", "v:p1*", "tile"}},  // locked: no tag
      {ComicMode::two, 1, 3, false, {"(p0,tile)"}},
      // Refused without files: the locked face stands for the pages.
      {ComicMode::vertical, 0, 3, false, {"title", "locked", "tile"}},
      {ComicMode::single, 0, 3, false, {"locked", "tile"}},
      {ComicMode::two, 0, 3, false, {"locked"}},
  };
  for (const Case& c : cases) {
    ComicEntrySequence seq{c.mode, c.local, nullptr, {}, markers()};
    EXPECT_EQ(describe(seq.entriesOf(*images(c.files, c.lock))), c.expected)
        << int(c.mode) << " files " << c.files << " lock " << c.lock;
  }
}

// PDF pages count from 1, so three pages pair as (2,1) and (3,tile). Unlike an image chapter, a
// local PDF in single mode has no tile.
TEST(ComicEntrySequence, PdfChaptersInEachMode) {
  QTemporaryDir dir;
  struct Case {
    ComicMode mode;
    int pages;
    bool local;
    QStringList expected;
  } cases[] = {
      {ComicMode::vertical, 2, false, {"title", "pv:1", "pv:2*", "tile", "tag"}},
      {ComicMode::single, 1, false, {"ph:1", "tile", "tag"}},
      {ComicMode::single, 1, true, {"ph:1", "tag"}},
      {ComicMode::two, 3, false, {"(2,1)", "(3,tile)", "tag"}},
      {ComicMode::two, 1, false, {"(1,tile)", "tag"}},
      {ComicMode::two, 4, false, {"(2,1)", "(4,3)", "tile", "tag"}},
  };
  for (const Case& c : cases) {
    PdfCacheItem item(2, "第3话", "100103", "1001", ChapterLock::bought);
    item.data = pdfOf(c.pages, dir);
    ComicEntrySequence seq{c.mode, c.local, nullptr, {}, markers()};
    EXPECT_EQ(describe(seq.entriesOf(item)), c.expected) << int(c.mode) << " pages " << c.pages;
  }
  // Without pages there is not even a spread for the tile.
  EXPECT_TRUE(pdfSpreads(0).empty());
}

// The second number matters only when the first is 1: 0 gives single, 1 gives two. A first number
// of 0 or below is vertical whatever follows, and one above 1 is two, so (7,0) gives two although
// (1,0) gives single.
TEST(ComicEntrySequence, ModeIndexFromTheSettingsIsClampedToTheModes) {
  const std::tuple<int, int, ComicMode> cases[] = {
      {0, 0, ComicMode::vertical},  {0, 1, ComicMode::vertical},  {1, 0, ComicMode::single}, {1, 1, ComicMode::two},
      {-1, 0, ComicMode::vertical}, {-1, 1, ComicMode::vertical}, {2, 1, ComicMode::two},    {7, 0, ComicMode::two}};
  for (const auto& [way, single, mode] : cases) EXPECT_EQ(comicModeOf(way, single), mode) << way << "," << single;
}

TEST(ComicEntrySequence, EntriesKeepTheDocumentOpenAfterTheItemIsDisposed) {
  QTemporaryDir dir;
  PdfCacheItem item(2, "第3话", "100103", "1001", ChapterLock::bought);
  item.data = pdfOf(2, dir);
  // A weak pointer watches the document without keeping it alive, so what remains are the item's
  // share and those of the entries.
  std::weak_ptr<PdfDocumentWrap> watched = item.data;
  ComicEntrySequence seq{ComicMode::single, false, nullptr, {}, markers()};
  auto entries = seq.entriesOf(item);
  // The item gives up its share here; the entries alone must hold the document, as they may still
  // be shown.
  item.dispose();
  ASSERT_FALSE(watched.expired());
  EXPECT_EQ(watched.lock()->pageCount(), 2);
  // With the entries gone the document must go too, which shows that neither the sequence nor the
  // item kept a share.
  entries.clear();
  EXPECT_TRUE(watched.expired());
}

}  // namespace
