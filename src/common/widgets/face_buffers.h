#pragma once
// Pixel buffers for the faces that list items draw once and repaint from while a
// list scrolls. Fresh memory costs a page fault per page the first time it is
// written, dear enough that a screenful of faces made at once would take several
// frames: the interface thread never touches fresh memory for a face. A buffer
// given back by an item that left goes to the next item of its size; when none is
// kept, a few are made and written once on the thread pool, and the item paints
// itself directly until `ready` tells it to try again. Buffers nobody takes within
// a short while go back to the system.

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>

#include <optional>

class QTimer;

class FaceBuffers : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxKept = 8;
  static constexpr int kMadeAtOnce = 4;
  static constexpr int kReleaseMs = 300;

  static FaceBuffers& instance();
  explicit FaceBuffers(QObject* parent = nullptr);

  // A premultiplied ARGB buffer of `pixels` (content undefined) when one is kept;
  // else none, and more are on their way.
  std::optional<QImage> take(QSize pixels);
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
  QList<QSize> making_;
  QTimer* release_;
};
