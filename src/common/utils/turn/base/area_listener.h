#pragma once
// A pointer listener over a widget and everything inside it, arbitrated through
// AreaPointer. It sees the presses, drags and releases of the left mouse button
// (a touch on the desktop) even when a widget inside accepts them, innermost
// listener first, as a touch reaches every listener under the finger.

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>

struct AreaPointerEvent {
  QPointF localPosition;  // in the listened widget's coordinates
  QPointF globalPosition;
};

class AreaListener : public QObject {
  Q_OBJECT

 public:
  using Callback = std::function<void(const AreaPointerEvent&)>;
  struct Callbacks {
    Callback onPointerDown;
    Callback onPointerMove;  // moves are handled only when given
    Callback onPointerUp;
  };

  // Listens to `child` in `area` (0 or 1); the listener lives as long as the child.
  static AreaListener* builder(QWidget* child, int area, Callbacks callbacks);
  ~AreaListener() override;

  QWidget* child() const { return child_; }
  int area() const { return area_; }

  void pointerDown(const AreaPointerEvent& event);
  void pointerMove(const AreaPointerEvent& event);
  void pointerUp(const AreaPointerEvent& event);

 private:
  AreaListener(QWidget* child, int area, Callbacks callbacks);

  QWidget* child_;
  int area_;
  Callbacks callbacks_;
};
