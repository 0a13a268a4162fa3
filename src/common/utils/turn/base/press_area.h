#pragma once
// The readers' two touch areas, on the one pointer router: a control inside a page
// owns the presses that go down on it (every button does by being one; a card that
// is not a button, such as a failed chapter's, is made a control area), and the
// reading area (page turns, the panel's taps) follows only the pointers that no
// control owns. Ownership is per pointer and ends with the pointer's release or the
// control's destruction.

#include <QObject>
#include <QPointF>

#include <functional>
#include <optional>

#include "platform/pointer_router.h"

class QWidget;

// Who a press belongs to.
enum class PressOwner { control, readingArea };

struct PressEvent {
  QPointF localPosition;  // in the area widget's coordinates
};

class PressArea : public QObject, public platform::PointerHandler {
  Q_OBJECT

 public:
  using Callback = std::function<void(const PressEvent&)>;
  struct Callbacks {
    Callback onPointerDown;
    Callback onPointerMove;
    Callback onPointerUp;
  };

  // Makes `widget` and everything inside it an area of `owner`; the area lives as long as the widget.
  static PressArea* attach(QWidget* widget, PressOwner owner, Callbacks callbacks = {});

  QWidget* widget() const { return widget_; }
  PressOwner owner() const { return owner_; }

  Role pointerDown(const platform::PointerEvent& event) override;
  void pointerMove(const platform::PointerEvent& event) override;
  void pointerUp(const platform::PointerEvent& event) override;
  void pointerCancel(const platform::PointerEvent& event) override;

 private:
  PressArea(QWidget* widget, PressOwner owner, Callbacks callbacks);

  QWidget* widget_;
  PressOwner owner_;
  Callbacks callbacks_;
  std::optional<int> pointer_;  // the one pointer followed
};
