#pragma once
// Shrinks a picture as its rows come, top to bottom, each target pixel the average
// of the source pixels it covers (a box filter, as a smooth scale does when it
// shrinks). Only the target row being filled is held, so a strip far too large to
// decode whole is scaled in the memory of its result. Target rows above a given
// row are passed over: the source rows that only they need cost nothing to scale.

#include <QSize>

#include <functional>
#include <vector>

class RowScaler {
 public:
  // Each finished target row, in order; `pixels` is null for a row passed over.
  using RowSink = std::function<void(int row, const uchar* pixels)>;

  // 32-bit pixels; `target` no larger than `source` either way.
  RowScaler(QSize source, QSize target, RowSink sink);

  QSize source() const { return source_; }
  QSize target() const { return target_; }
  // The target rows from this one on are made; those above are only counted.
  void keepFrom(int row) { keepFrom_ = row; }
  // Whether the next source row adds to a target row that is made.
  bool needsNext() const;
  // The next source row: `line` holds its pixels, or is null when !needsNext().
  void add(const uchar* line);

 private:
  struct Tap {
    int source;
    float weight;
  };
  void scaleAcross(const uchar* line);
  void accumulate(std::vector<float>& into, float weight) const;
  void finishRow();

  QSize source_;
  QSize target_;
  RowSink sink_;
  int keepFrom_ = 0;
  int nextSource_ = 0;
  int row_ = 0;                // the target row being filled
  std::vector<int> firstTap_;  // per target pixel, into taps_; one more at the end
  std::vector<Tap> taps_;
  std::vector<float> across_;  // the last source row at the target width, 4 channels a pixel
  std::vector<float> current_, next_;
  std::vector<uchar> out_;
};
