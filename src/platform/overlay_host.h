#pragma once
// Layers laid over a top-level window, above its pages: dialogs, snack bars,
// floating players. One host per window keeps its layers stacked in the order
// they were shown. A modal layer fills the window, follows its size and takes
// all input (pointer, wheel, keys, shortcuts, focus) from everything beneath
// it; a floating layer keeps its own geometry and lets the rest of the window
// work, and its owner places it (on windowResized, for example).

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace platform {

class OverlayHost : public QObject {
  Q_OBJECT
 public:
  enum class Kind { modal, floating };

  // The host of the window that holds `widget` (made on first use, owned by that window).
  static OverlayHost* of(QWidget* widget);

  QWidget* window() const { return window_; }

  // Puts `layer` on top of every other layer, as a child of the window, and
  // shows it. A layer shown again moves to the top. The window owns the layer
  // from here on; deleting it also takes it out of the stack.
  void show(QWidget* layer, Kind kind);
  // Takes the layer out of the stack and hides it; it stays a child of the
  // window until its owner deletes or shows it again.
  void remove(QWidget* layer);

  bool contains(const QWidget* layer) const;
  // Bottom to top.
  QList<QWidget*> layers() const;
  // The topmost modal layer, or none.
  QWidget* topModal() const;

  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  void windowResized(const QSize& size);
  void layersChanged();

 private:
  struct Entry {
    QPointer<QWidget> layer;
    QPointer<QWidget> frame;  // what sits in the window: the modal frame, or the layer itself
    Kind kind;
    QPointer<QWidget> focusBefore;  // modal only: restored when it closes
  };

  explicit OverlayHost(QWidget* window);

  int indexOf(const QWidget* layer) const;
  void restack();
  void forget(int index, bool restoreFocus, bool layerAlive = true);
  void layerDestroyed(QObject* layer);
  void updateInputGrab();
  // Rests the window's shortcuts beneath the topmost modal layer, and wakes them once none is up.
  void holdShortcuts();
  bool isAllowed(QObject* receiver) const;

  QWidget* window_;
  QList<Entry> entries_;
  bool grabbing_ = false;
  QList<QPointer<QObject>> heldShortcuts_;
  bool restackQueued_ = false;
};

}  // namespace platform
