#pragma once
// The stacking order of one page's children, declared once. Every child that
// lies over another is placed in a named layer when it is made; the page's
// layers keep the children stacked by layer, bottom to top, whenever a child is
// added, placed again or raised by Qt itself (a stacked layout raising the page it
// shows). Nothing else orders a page's children: no widget calls raise() or
// lower() on itself or a sibling. Dialogs, snack bars and the mini
// player lie above every page, in the window's OverlayHost.
//
// A child never placed counts as content. Within a layer, the child placed last
// lies on top; placing a child again moves it to the top of its (new) layer.

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace platform {

enum class PageLayer {
  content,    // what the page shows: lists, reading views, pictures
  chrome,     // app bars, bottom bars, headers over the content
  panel,      // the reader's control panel and similar toggled bars
  sheet,      // sliding sheets and drop-down panels with their scrims
  selection,  // the text selection toolbar and its handles
};

class PageLayers : public QObject {
  Q_OBJECT

 public:
  // The layers of `page` (made on first use, owned by the page).
  static PageLayers* of(QWidget* page);
  // Places `child` in `layer` of its parent's layers; `child` must have a parent.
  static void place(QWidget* child, PageLayer layer);

  QWidget* page() const;
  PageLayer layerOf(const QWidget* child) const;
  // The page's child widgets, bottom to top, as they are stacked now.
  QList<QWidget*> stacking() const;

 private:
  explicit PageLayers(QWidget* page);
  void watchStacking(QWidget* child);

  struct Entry {
    QPointer<QWidget> child;
    PageLayer layer;
    quint64 placed;  // order of placement, for the order inside a layer
  };

  void put(QWidget* child, PageLayer layer);
  void restack();
  const Entry* entryOf(const QWidget* child) const;

  QList<Entry> entries_;
  quint64 placements_ = 0;
  bool restacking_ = false;
};

}  // namespace platform
