#pragma once
// One pass down a PNG strip at the size it is shown: its rows are inflated once, top
// to bottom, and only those of the bands asked for (and a few bands above them) are
// scaled; the pass stays where it stopped, so the next band below costs only its own
// rows. The shown rows of the last bands are kept, so that a band just above the
// place reached comes without starting the pass again from the top.

#include <QIODevice>
#include <QImage>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>

class PngRowReader;
class RowScaler;

class PngStripCursor {
 public:
  // A fresh reading of the file from its start; none when it cannot be opened.
  using Opener = std::function<std::unique_ptr<QIODevice>()>;

  // The rows kept: this many bands of the height asked for, at most kKeptBytes.
  static constexpr int kKeptBands = 4;
  static constexpr qsizetype kKeptBytes = 32 * 1024 * 1024;

  // `first`: a reader already past the header, used for the first pass.
  PngStripCursor(Opener open, bool unscramble, std::unique_ptr<PngRowReader> first, QSize target);
  ~PngStripCursor();
  PngStripCursor(const PngStripCursor&) = delete;
  PngStripCursor& operator=(const PngStripCursor&) = delete;

  QSize source() const { return source_; }
  QSize target() const { return target_; }
  // Rows `clip` of the strip at the target size; null when the file fails.
  QImage band(const QRect& clip);
  // Whether `clip` comes without starting the pass again: its rows are kept or still ahead.
  bool reachable(const QRect& clip) const;

  // The whole picture at `target` in one pass, in the memory of the result; null on failure.
  static QImage scaledWhole(std::unique_ptr<PngRowReader> reader, QSize target);

 private:
  bool restart();
  void keep(int row, const uchar* pixels);

  Opener open_;
  bool unscramble_;
  std::unique_ptr<PngRowReader> reader_;
  std::unique_ptr<RowScaler> scaler_;
  QSize source_;
  QSize target_;
  QImage line_;  // one source row
  // Shown rows [keptFrom_, reached_) lie in `kept_`, row r at r % its height.
  QImage kept_;
  int keptFrom_ = 0;
  int reached_ = 0;
  bool failed_ = false;
};
