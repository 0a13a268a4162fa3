#pragma once
// Pictures of the built pages, which a turn paints in place of the live views.
// They are taken ahead, while the page lies at rest, because drawing a page of
// text takes longer than a whole frame of the turn.

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <map>

class PageSnapshots {
 public:
  // The picture of page `index` shown by `view`, taken now unless a fresh one
  // of this view, size and pixel ratio is kept. `ground` fills what the view
  // leaves unpainted.
  const QPixmap* get(int index, QWidget* view, QSize size, qreal dpr, QColor ground);
  // Takes the picture if it is missing or old; answers whether it did.
  bool prepare(int index, QWidget* view, QSize size, qreal dpr, QColor ground);

  // The view's content changed: its picture is taken again when next needed.
  void markStale(const QWidget* view);
  // Drops the pictures outside [first, last].
  void keepOnly(int first, int last);
  void clear() { pictures_.clear(); }

  // A picture is being taken: the view's paint events are ours.
  bool taking() const { return taking_; }

 private:
  struct Picture {
    QPointer<QWidget> view;
    QPixmap pixmap;
    bool stale = false;
  };
  bool fresh(const Picture& picture, const QWidget* view, QSize size, qreal dpr) const;
  void take(Picture& picture, QWidget* view, QSize size, qreal dpr, QColor ground);

  std::map<int, Picture> pictures_;  // node-based: handed-out pointers stay valid
  bool taking_ = false;
};
