#pragma once
// Pictures of the built pages, which a turn paints in place of the live views.
// They are taken ahead, while the page lies at rest, because drawing a page of
// text takes longer than a whole frame of the turn. The memory of a picture let
// go is used again for the next one: a fresh screen-sized picture costs a page
// fault per memory page the first time it is written, as much as drawing it.

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <map>
#include <vector>

class PageSnapshots {
 public:
  // The picture of page `index` shown by `view`, taken now unless a fresh one
  // of this view, size and pixel ratio is kept. `ground` fills what the view
  // leaves unpainted.
  const QPixmap* get(int index, QWidget* view, QSize size, qreal dpr, QColor ground);
  enum class Prepared { already, taken, waitingForMemory };
  // Takes the picture if it is missing or old. Ahead of need it is not worth a
  // frame of page faults: without memory at hand it waits for PixelBuffers::ready.
  Prepared prepare(int index, QWidget* view, QSize size, qreal dpr, QColor ground);

  // The view's content changed: its picture is taken again when next needed.
  void markStale(const QWidget* view);
  // Drops the pictures outside [first, last].
  void keepOnly(int first, int last);
  void clear() {
    pictures_.clear();
    spare_.clear();
  }

  // A picture is being taken: the view's paint events are ours.
  bool taking() const { return taking_; }
  // A picture of page `index` is kept and still shows its view as it is.
  bool holds(int index) const {
    const auto it = pictures_.find(index);
    return it != pictures_.end() && !it->second.stale && !it->second.pixmap.isNull();
  }

 private:
  struct Picture {
    QPointer<QWidget> view;
    QPixmap pixmap;
    bool stale = false;
  };
  bool fresh(const Picture& picture, const QWidget* view, QSize size, qreal dpr) const;
  // False when it was not `urgent` and no memory was at hand.
  bool take(Picture& picture, QWidget* view, QSize size, qreal dpr, QColor ground, bool urgent);
  // A picture of `pixels` to draw over: the one being replaced, a spare, one made
  // ahead on the pool, or (only when `urgent`) a new one.
  QPixmap canvas(Picture& replaced, QSize pixels, bool urgent);

  static constexpr size_t kSpares = 2;
  static constexpr int kMadeAhead = 2;
  std::map<int, Picture> pictures_;  // node-based: handed-out pointers stay valid
  std::vector<QPixmap> spare_;
  bool taking_ = false;
};
