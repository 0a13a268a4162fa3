#pragma once
// Shows a widget tree scaled and shifted inside another widget. Qt widgets cannot be
// transformed, so the tree lives in a hidden window at its own layout size; the owner
// paints it through a transform and hands it the pointers, mouse presses and wheel steps
// that land on it, so that the buttons inside it take their clicks: the owner passes
// its mouse events through forwardMouse() first (from its event()) and its wheel
// steps through forwardWheel().

#include <QObject>
#include <QPointer>
#include <QTransform>

#include <memory>

class QMouseEvent;
class QPainter;
class QWheelEvent;
class QWidget;

namespace platform {

class ScaledHost : public QObject {
  Q_OBJECT

 public:
  explicit ScaledHost(QWidget* owner);
  ~ScaledHost() override;

  QWidget* host() const;
  void setLayoutSize(QSize size);
  // Host coordinates of an owner point; paint uses the inverse.
  void setOwnerToHost(const QTransform& transform);
  const QTransform& ownerToHost() const { return ownerToHost_; }
  void paint(QPainter& painter) const;
  // Passes a wheel step on the owner to the widget under it in the host; answers whether it was taken.
  bool forwardWheel(QWheelEvent* event);
  // Passes a mouse press on the owner to the widget under it in the host that takes it, and
  // the moves and release after it to that same widget; answers whether the host took it.
  bool forwardMouse(QMouseEvent* event);
  // A press, move or release that forwardMouse takes; the owner may get events before its host is made.
  static bool isMouse(const QEvent* event);

 private:
  class HostWindow;

  QPointer<QWidget> owner_;
  std::unique_ptr<HostWindow> host_;
  QTransform ownerToHost_;
  QPointer<QWidget> mouseTarget_;  // the widget inside that took the press, until its release
};

}  // namespace platform
