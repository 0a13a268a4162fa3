/*
 * Averages source rows into fewer, narrower target rows as they arrive. The constructor works out
 * the horizontal weights once; add() shrinks each wanted line across, then adds it by its vertical
 * share to the row being filled and, where it straddles a border, to the next one. finishRow()
 * rounds the sums, calls the sink and moves the next row's sums into place. Rows must come in
 * order, one add() for each, skipped ones included.
 */
#include "pages/comic/cache/row_scaler.h"

#include <algorithm>
#include <cstdint>

// Lengths are counted in units that make both grids whole: along an axis of S
// source and T target pixels, source pixel i spans [i T, (i + 1) T) and target
// pixel j spans [j S, (j + 1) S).

RowScaler::RowScaler(QSize source, QSize target, RowSink sink)
    : source_(source), target_(target.boundedTo(source)), sink_(std::move(sink)) {
  const int64_t ws = source_.width(), wt = target_.width();
  firstTap_.reserve(std::size_t(wt) + 1);
  for (int64_t x = 0; x < wt; ++x) {
    firstTap_.push_back(int(taps_.size()));
    const int64_t from = x * ws, to = (x + 1) * ws;
    // For 5 source and 2 target pixels, target pixel 0 spans 0 to 5 and covers 2, 2 and 1 units of
    // source pixels 0, 1 and 2, giving weights 0.4, 0.4 and 0.2. Each target pixel's weights sum
    // to 1.
    for (int64_t i = from / wt; i * wt < to; ++i) {
      const int64_t covered = std::min(to, (i + 1) * wt) - std::max(from, i * wt);
      if (covered > 0) taps_.push_back({int(i), float(double(covered) / double(ws))});
    }
  }
  firstTap_.push_back(int(taps_.size()));
  const std::size_t channels = std::size_t(target_.width()) * 4;
  across_.assign(channels, 0.f);
  current_.assign(channels, 0.f);
  next_.assign(channels, 0.f);
  out_.assign(channels, 0);
}

bool RowScaler::needsNext() const {
  const int64_t hs = source_.height(), ht = target_.height(), y = nextSource_;
  if (y >= hs) return false;
  const int64_t row = y * ht / hs;
  // The target is never taller than the source, so a source row touches at most two target rows.
  // With 5 rows into 2, row 2 spans 4 to 6 and crosses the border at 5, so it is needed even when
  // only target row 1 is kept.
  const bool spills = (y + 1) * ht > (row + 1) * hs && row + 1 < ht;
  return row >= keepFrom_ || (spills && row + 1 >= keepFrom_);
}

void RowScaler::add(const uchar* line) {
  const int64_t hs = source_.height(), ht = target_.height(), y = nextSource_;
  if (y >= hs) return;
  ++nextSource_;
  if (source_ == target_) {
    // Nothing to scale: each row is its own target row.
    sink_(row_, row_ >= keepFrom_ ? line : nullptr);
    ++row_;
    return;
  }
  const int64_t end = (int64_t(row_) + 1) * hs;  // where the row being filled ends
  // In that same case first is 5 - 4 = 1 and rest is 1, so source row 2 adds a fifth of itself to
  // each target row.
  const int64_t first = std::min((y + 1) * ht, end) - y * ht;
  const int64_t rest = ht - first;  // what spills into the next target row
  const bool keepFirst = row_ >= keepFrom_;
  const bool keepRest = rest > 0 && row_ + 1 < target_.height() && row_ + 1 >= keepFrom_;
  if (line && (keepFirst || keepRest)) {
    scaleAcross(line);
    if (keepFirst) accumulate(current_, float(double(first) / double(hs)));
    if (keepRest) accumulate(next_, float(double(rest) / double(hs)));
  }
  // Must follow both additions, because finishing swaps the two sums.
  if ((y + 1) * ht >= end || y + 1 == hs) finishRow();
}

void RowScaler::scaleAcross(const uchar* line) {
  if (source_.width() == target_.width()) {
    std::copy(line, line + across_.size(), across_.begin());
    return;
  }
  for (int x = 0; x < target_.width(); ++x) {
    float sum[4] = {0, 0, 0, 0};
    for (int t = firstTap_[std::size_t(x)]; t < firstTap_[std::size_t(x) + 1]; ++t) {
      const Tap& tap = taps_[std::size_t(t)];
      const uchar* pixel = line + std::size_t(tap.source) * 4;
      // Averaging channel by channel suits alpha only when the pixels are premultiplied, as
      // PngRowReader delivers them.
      for (int c = 0; c < 4; ++c) sum[c] += tap.weight * float(pixel[c]);
    }
    std::copy(sum, sum + 4, across_.begin() + std::ptrdiff_t(x) * 4);
  }
}

void RowScaler::accumulate(std::vector<float>& into, float weight) const {
  for (std::size_t k = 0; k < into.size(); ++k) into[k] += weight * across_[k];
}

void RowScaler::finishRow() {
  if (row_ >= keepFrom_) {
    // Adding 0.5 rounds to the nearest value; the cap keeps a full 255, now 255.5, or a slight
    // float excess within a byte.
    for (std::size_t k = 0; k < out_.size(); ++k) out_[k] = uchar(std::min(255.f, current_[k] + 0.5f));
    sink_(row_, out_.data());
  } else {
    sink_(row_, nullptr);
  }
  // The spilled share becomes the start of the new current row, and the used sums are cleared to
  // serve as the next.
  std::swap(current_, next_);
  std::fill(next_.begin(), next_.end(), 0.f);
  ++row_;
}
