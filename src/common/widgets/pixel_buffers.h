#pragma once
// Pixel buffers for pictures that views draw once and repaint from: the faces of
// list items, the pictures of book pages a turn shows. Fresh memory costs a page
// fault per page the first time it is written, dear enough that a screenful of
// faces made at once would take several frames: the interface thread need not
// touch fresh memory for them. A buffer given back goes to the next asker of its
// size and format; when none is kept, a few are made and written once on the
// thread pool, and the asker makes do until `ready` tells it to try again.
// Buffers nobody takes within a short while go back to the system.

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>

#include <optional>
#include <utility>

class QTimer;

class PixelBuffers : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxKept = 8;
  static constexpr qsizetype kMaxKeptBytes = 16 * 1024 * 1024;
  static constexpr int kMadeAtOnce = 4;
  static constexpr int kReleaseMs = 300;

  static PixelBuffers& instance();
  explicit PixelBuffers(QObject* parent = nullptr);

  // A buffer of `pixels` in `format` (content undefined) when one is kept; else
  // none, and `madeAtOnce` more are on their way.
  std::optional<QImage> take(QSize pixels, QImage::Format format = QImage::Format_ARGB32_Premultiplied,
                             int madeAtOnce = kMadeAtOnce);
  // Hands `image` back; kept only when nobody else shares its pixels.
  void give(QImage&& image);
  qsizetype keptCount() const { return kept_.size(); }
  // Lets the kept buffers go now.
  void release() { kept_.clear(); }

 signals:
  // Buffers made on the pool have arrived.
  void ready();

 private:
  QList<QImage> kept_;
  QList<std::pair<QSize, QImage::Format>> making_;
  QTimer* release_;
};
