/*
 * Lays out one chapter as a list of entries for the chosen mode. The item's kind decides between
 * images, PDF pages and the locked face, and the mode decides how pages are grouped and where the
 * comment tile goes. Spreads are computed first as pairs of positions, then filled with files,
 * page numbers or the tile. The shared parts are callbacks that may be unset or return null, and
 * such entries are left out, so the number of entries can vary between chapters of equal length.
 */
#include "pages/comic/list/comic_entry_sequence.h"

#include "pages/comic/list/comic_cache_items.h"
#include "pages/comic/pdf/pdf_document_wrap.h"

#include <algorithm>

ComicMode comicModeOf(int turnPagesWay, int single) {
  // The single setting counts only when paging: (0, 1) stays 0, vertical, while (1, 0) gives 1 and
  // (1, 1) gives 2. A way of -1 is clamped to 0.
  const int index = turnPagesWay + (turnPagesWay > 0 ? single : 0);
  return static_cast<ComicMode>(std::clamp(index, 0, 2));
}

// Three files give (1, 0) and (2, -1): the later page stands on the left, as in a book read from
// right to left.
std::vector<ComicSpread> imageSpreads(int n) {
  std::vector<ComicSpread> out;
  for (int i = 0; i < n; i += 2) out.emplace_back(i + 1 < n ? ComicSpread{i + 1, i} : ComicSpread{i, -1});
  return out;
}

// Same order as for files but counted from 1: three pages give (2, 1) and (3, -1).
std::vector<ComicSpread> pdfSpreads(int n) {
  std::vector<ComicSpread> out;
  for (int p = 1; p <= n; p += 2) out.emplace_back(p < n ? ComicSpread{p + 1, p} : ComicSpread{n, -1});
  return out;
}

std::vector<BodyEntitys::Entry> ComicEntrySequence::entriesOf(const CacheItem& item) const {
  std::vector<BodyEntitys::Entry> out;
  const bool locked = item.isShut();
  const QString keyPrefix = item.bookId + QLatin1Char('-') + item.chapterId;
  const auto tile = [&] { return parts.comments ? parts.comments(item) : BodyEntitys::Entry(); };
  // Drops null entries, so that callers need not test what the callbacks return.
  const auto push = [&](BodyEntitys::Entry e) {
    if (e) out.push_back(std::move(e));
  };

  // Only a shut chapter without files takes this way; one that came with files shows its pages
  // below and merely lacks the load tag.
  if (const auto* images = dynamic_cast<const ImageCacheItem*>(&item); images && images->data.isEmpty() && locked) {
    if (mode == ComicMode::vertical && parts.title) push(parts.title(item));
    using Ask = LockedChapterFace::Ask;
    const Ask ask = item.signInNeeded ? Ask::signIn : Ask::purchase;
    // The monitor is withheld in the paged modes, which also tells the face not to fix its height.
    push(std::make_shared<LockedChapterBuilder>(item.chapterIndex, mode == ComicMode::vertical ? monitor : nullptr, ask,
                                                item.signInNeeded ? parts.signIn : parts.purchase));
    if (mode != ComicMode::two) push(tile());
    return out;
  } else if (images) {
    const auto& files = images->data;
    // Its downloaded pages open only from the folder its item was made for.
    ComicEntryContext ofChapter = context;
    // Set on a copy, because the sequence's own context serves other chapters with other folders.
    ofChapter.chapterFolder = images->folder;
    const int n = static_cast<int>(files.size());
    switch (mode) {
      case ComicMode::vertical:
        if (parts.title) push(parts.title(item));
        // The flag on the final page tells the monitor where the chapter ends; the tile after it
        // is not registered here.
        for (int i = 0; i < n; ++i)
          push(std::make_shared<ImageVerticalBuilder>(item.chapterIndex, monitor, files[i], keyPrefix, i == n - 1,
                                                      ofChapter));
        push(tile());
        break;
      case ComicMode::single:
        for (const auto& f : files) push(std::make_shared<ImageHorizontallyBuilder>(keyPrefix, f, ofChapter));
        push(tile());
        break;
      case ComicMode::two:
        for (const auto& [left, right] : imageSpreads(n)) {
          std::vector<ComicPairImage> pair{files[left]};
          if (right >= 0) {
            pair.emplace_back(files[right]);
          } else {
            // The tile may be null here, unlike in push; the spread then shows a blank half.
            pair.emplace_back(tile());
          }
          push(std::make_shared<ImageHorizontallyTwoBuilder>(keyPrefix, std::move(pair), ofChapter));
        }
        // With an odd number of files the tile already fills the last spread. Four files make two
        // full spreads, so the tile needs an entry of its own.
        if (n > 0 && n % 2 == 0) push(tile());
        break;
    }
  } else if (const auto* pdf = dynamic_cast<const PdfCacheItem*>(&item)) {
    // An item whose document was released counts as having no pages.
    const int n = pdf->data ? pdf->data->pageCount() : 0;
    switch (mode) {
      case ComicMode::vertical:
        if (parts.title) push(parts.title(item));
        for (int p = 1; p <= n; ++p)
          push(std::make_shared<PdfVerticalBuilder>(item.chapterIndex, monitor, pdf->data, p, p == n));
        push(tile());
        break;
      case ComicMode::single:
        for (int p = 1; p <= n; ++p) push(std::make_shared<PdfHorizontallyBuilder>(pdf->data, p));
        if (!localBook) push(tile());
        break;
      case ComicMode::two:
        for (const auto& [left, right] : pdfSpreads(n)) {
          std::vector<ComicPairPage> pair{left};
          if (right >= 0) {
            pair.emplace_back(right);
          } else {
            pair.emplace_back(tile());
          }
          push(std::make_shared<PdfHorizontallyTwoBuilder>(pdf->data, std::move(pair)));
        }
        // Three pages leave the tile in the last spread; four leave no free half, so it follows
        // alone.
        if (n % 2 == 0) push(tile());
        break;
    }
  } else {
    return out;
  }
  // Reached by image and PDF chapters alike; a shut chapter gets no tag, so its entries end with
  // its pages or tile.
  if (!locked && parts.loadTag) push(parts.loadTag());
  return out;
}
