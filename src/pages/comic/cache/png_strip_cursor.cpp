/*
 * Serves bands of a shrunken PNG strip from a single downward pass. band() pulls source rows from
 * the reader and pushes them into the scaler, which hands finished target rows to keep(); that
 * stores them in a ring of rows from which the band is copied. Reader, scaler and reached_ move
 * together and only downward, so a band above the kept rows makes restart() replace both objects
 * and begin at the top. Once failed_ is set, band() returns null images.
 */
#include "pages/comic/cache/png_strip_cursor.h"

#include "pages/comic/cache/png_row_reader.h"
#include "pages/comic/cache/row_scaler.h"

#include <algorithm>
#include <cstring>

PngStripCursor::PngStripCursor(Opener open, bool unscramble, std::unique_ptr<PngRowReader> first, QSize target)
    : open_(std::move(open)), unscramble_(unscramble), reader_(std::move(first)) {
  if (!reader_ || !reader_->ok()) {
    failed_ = true;
    return;
  }
  source_ = reader_->size();
  // The scaler only shrinks, so a larger target is cut to the source size on each axis.
  target_ = target.boundedTo(source_);
  line_ = QImage(source_.width(), 1, reader_->format());
  scaler_ = std::make_unique<RowScaler>(source_, target_, [this](int row, const uchar* pixels) { keep(row, pixels); });
}

PngStripCursor::~PngStripCursor() = default;

bool PngStripCursor::restart() {
  std::unique_ptr<QIODevice> device = open_ ? open_() : nullptr;
  if (!device) return false;
  reader_ = std::make_unique<PngRowReader>(std::move(device), unscramble_);
  // line_ and the scaler's grids were made for source_, so a file that now has another size cannot
  // be read into them.
  if (!reader_->ok() || reader_->size() != source_) return false;
  scaler_ = std::make_unique<RowScaler>(source_, target_, [this](int row, const uchar* pixels) { keep(row, pixels); });
  reached_ = 0;
  keptFrom_ = 0;
  return true;
}

void PngStripCursor::keep(int row, const uchar* pixels) {
  reached_ = row + 1;
  if (!pixels) {
    // Passed over: the run of kept rows begins again after it.
    keptFrom_ = reached_;
    return;
  }
  std::memcpy(kept_.scanLine(row % kept_.height()), pixels, std::size_t(target_.width()) * 4);
  keptFrom_ = std::max(keptFrom_, reached_ - kept_.height());
}

bool PngStripCursor::reachable(const QRect& clip) const {
  const QRect rows = clip.intersected(QRect(QPoint(0, 0), target_));
  return !failed_ && !rows.isEmpty() && rows.top() >= keptFrom_;
}

QImage PngStripCursor::band(const QRect& clip) {
  const QRect rows = clip.intersected(QRect(QPoint(0, 0), target_));
  if (failed_ || rows.isEmpty()) return {};
  const qsizetype rowBytes = qsizetype(target_.width()) * 4;
  // Four bands' worth, cut to the byte limit but never below the band itself. At 1000 pixels wide
  // a row takes 4000 bytes and the limit is 8388 rows: a band of 500 rows keeps 2000, one of 3000
  // keeps 8388.
  const int keptRows = std::max(
      rows.height(), std::min<int>(kKeptBands * rows.height(), int(kKeptBytes / std::max<qsizetype>(1, rowBytes))));
  // A null image has height 0, so the first band allocates here as well.
  if (kept_.height() < keptRows) {
    // A taller band than before: room for it, the rows kept so far given up.
    kept_ = QImage(target_.width(), keptRows, line_.format());
    if (kept_.isNull()) {
      failed_ = true;
      return {};
    }
    keptFrom_ = reached_;
  }
  if (rows.top() < keptFrom_ && !restart()) {
    failed_ = true;
    return {};
  }
  // Rows above what stays kept are only inflated.
  scaler_->keepFrom(std::max(reached_, rows.bottom() + 1 - kept_.height()));
  // Counts finished target rows, as several source rows may go into one. A band that is wholly
  // kept skips the loop.
  while (reached_ <= rows.bottom()) {
    // Asked before reading, because it decides whether the pixels are wanted. The scaler is given
    // a null line for a skipped row so that its count matches the reader's.
    const bool needed = scaler_->needsNext();
    const bool read = needed ? reader_->readRow(line_.bits()) : reader_->skipRows(1);
    if (!read) {
      failed_ = true;
      return {};
    }
    scaler_->add(needed ? line_.constBits() : nullptr);
  }
  QImage out(rows.size(), kept_.format());
  // Running out of memory here loses no place in the pass, so failed_ stays clear and a later call
  // can still succeed.
  if (out.isNull()) return {};
  for (int y = rows.top(); y <= rows.bottom(); ++y)
    std::memcpy(out.scanLine(y - rows.top()), kept_.constScanLine(y % kept_.height()) + std::size_t(rows.x()) * 4,
                std::size_t(rows.width()) * 4);
  return out;
}

QImage PngStripCursor::scaledWhole(std::unique_ptr<PngRowReader> reader, QSize target) {
  if (!reader || !reader->ok()) return {};
  const QSize source = reader->size();
  QImage out(target.boundedTo(source), reader->format());
  QImage line(source.width(), 1, reader->format());
  if (out.isNull() || line.isNull()) return {};
  RowScaler scaler(source, out.size(), [&out](int row, const uchar* pixels) {
    std::memcpy(out.scanLine(row), pixels, std::size_t(out.width()) * 4);
  });
  // keepFrom is left at 0 here, so the sink gets pixels for each row and needs no null check.
  for (int y = 0; y < source.height(); ++y) {
    if (!reader->readRow(line.bits())) return {};
    scaler.add(line.constBits());
  }
  return out;
}
