#pragma once
// Synthetic mouse, wheel and touch input with time stamps of the test's choosing, so
// that the speed of a drag or a fling is what the test says.

#include <QMouseEvent>
#include <QPointingDevice>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QWidget>

namespace testing_support {

// A mouse event sent straight to the widget under `pos` (window coordinates).
inline void mouse(QWidget* window, QEvent::Type type, QPoint pos, quint64 timestamp) {
  QWidget* target = window->childAt(pos);
  if (!target) target = window;
  const QPointF local = target->mapFrom(window, QPointF(pos));
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, local, window->mapToGlobal(QPointF(pos)), Qt::LeftButton, buttons, Qt::NoModifier);
  e.setTimestamp(timestamp);
  QCoreApplication::sendEvent(target, &e);
}

// Press, `steps` moves each `msPerStep` apart (8 ms: a fling; 60 ms: slow, no speed
// left at the end), release; `clock` moves on.
inline void drag(QWidget* window, QPoint from, QPoint to, int steps, int msPerStep, quint64& clock) {
  mouse(window, QEvent::MouseButtonPress, from, clock);
  for (int i = 1; i <= steps; ++i) {
    clock += msPerStep;
    mouse(window, QEvent::MouseMove, from + (to - from) * i / steps, clock);
  }
  mouse(window, QEvent::MouseButtonRelease, to, clock);
}

inline void ctrlWheel(QWidget* w, QPointF at, int angle) {
  QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::ControlModifier,
                Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(w, &e);
}

// Touch points sent straight to one widget, 8 ms apart.
class Fingers {
 public:
  explicit Fingers(QWidget* view)
      : view_(view),
        device_("test touch", 4711, QInputDevice::DeviceType::TouchScreen, QPointingDevice::PointerType::Finger,
                QInputDevice::Capability::Position, 10, 0) {}
  void press(int id, QPointF at) { send(QEvent::TouchBegin, id, QEventPoint::State::Pressed, at); }
  void move(int id, QPointF at) { send(QEvent::TouchUpdate, id, QEventPoint::State::Updated, at); }
  void release(int id, QPointF at) { send(QEvent::TouchEnd, id, QEventPoint::State::Released, at); }
  // Moves fingers 0 and 1 in steps from a0 and b0 to a1 and b1.
  void moveTwo(QPointF a0, QPointF a1, QPointF b0, QPointF b1, int steps) {
    for (int i = 1; i <= steps; ++i) {
      move(0, a0 + (a1 - a0) * i / steps);
      move(1, b0 + (b1 - b0) * i / steps);
    }
  }
  quint64 time = 1000;

 private:
  void send(QEvent::Type type, int id, QEventPoint::State state, QPointF at) {
    time += 8;
    QTouchEvent e(type, &device_, Qt::NoModifier, {QEventPoint(id, state, at, view_->mapToGlobal(at))});
    e.setTimestamp(time);
    QCoreApplication::sendEvent(view_, &e);
  }
  QWidget* view_;
  QPointingDevice device_;
};

}  // namespace testing_support
