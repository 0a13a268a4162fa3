#pragma once
// Routes raw pointer events (the mouse and every touch point alike) to the views
// that handle gestures, and lets them compete for each pointer.
//
// A view attaches a PointerHandler to its widget. When a pointer goes down, every
// attached widget from the one under the pointer up to the window is asked, the
// innermost first. A listener sees the whole stream of that pointer; competitors
// see it until one of them claims the pointer, whereupon the others are cancelled
// (a list claims a vertical drag, a pager a horizontal one, a zoom view a pinch).
// Qt's own mouse events still reach ordinary widgets, so buttons keep working;
// once a competitor has claimed the mouse, the widget under it gets no more moves
// and its release lands outside it, so that it does not click.
//
// Apart from that contest, a press has one owner: the innermost button under the
// pointer takes it by being a button, and a card that is not one may take it as it
// goes down (claimPress); the page's own press handling (page turns, panel taps)
// leaves a pointer owned by a control alone. The ownership ends with the pointer or
// with the control.
//
// Whoever only needs to know that a pointer went down somewhere (a face that a press
// elsewhere takes away) listens to pressed() instead of taking part.

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <functional>
#include <vector>

class QWidget;

namespace platform {

struct PointerEvent {
  enum class Kind { down, move, up, cancel };
  Kind kind = Kind::down;
  int pointer = 0;    // 0 is the mouse, touch points count from 1
  QPointF position;   // in the handler's widget coordinates
  QPointF delta;      // since this pointer's last event, likewise
  qint64 timeMs = 0;  // the event's time stamp
  bool touch = false;
  bool secondClick = false;  // the second press of a mouse double click
  Qt::KeyboardModifiers modifiers;
};

class PointerHandler {
 public:
  enum class Role { none, listener, competitor };
  virtual ~PointerHandler() = default;
  virtual Role pointerDown(const PointerEvent& event) = 0;
  virtual void pointerMove(const PointerEvent& event) = 0;
  virtual void pointerUp(const PointerEvent& event) = 0;
  // The pointer went to another competitor, or the system cancelled it.
  virtual void pointerCancel(const PointerEvent& event) { (void)event; }
};

class PointerRouter : public QObject {
  Q_OBJECT

 public:
  // px a pointer travels before it drags, for every view of the client: less is a tap or a press held still.
  static constexpr double kTouchSlop = 18.0;
  // A free pan in any direction waits for twice as much, so that a list around it takes its own drag first.
  static constexpr double kPanSlop = 2 * kTouchSlop;

  static PointerRouter& instance();

  // The handler must live as long as the widget (usually it is the widget). A widget
  // may have several; they are asked in the order they were attached.
  static void attach(QWidget* widget, PointerHandler* handler);
  static void detach(QWidget* widget, PointerHandler* handler);

  // A widget `owner` that paints the hidden widget tree `host` in its own way
  // (scaled, for example): pointers on the owner reach the handlers inside the host
  // first, at the position that `toHost` maps an owner position to.
  static void setPortal(QWidget* owner, QWidget* host, std::function<QPointF(QPointF)> toHost);

  // A competitor takes a pointer that it takes part in; the others are cancelled.
  void claim(int pointer, PointerHandler* handler);
  bool isClaimedBy(int pointer, const PointerHandler* handler) const;

  // The control `control` owns the press of `pointer`, unless an inner control took it first.
  void claimPress(int pointer, QWidget* control);
  // The control that owns the press of `pointer`: none once the pointer is up or the control is gone.
  QWidget* pressOwner(int pointer) const;

 signals:
  // A pointer went down on `target` (any mouse button, or a touch point), before the
  // widget sees it: for what a press anywhere ends, whoever takes the press.
  void pressed(QWidget* target);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  PointerRouter();
  struct Participant {
    QPointer<QWidget> widget;
    PointerHandler* handler = nullptr;
    PointerHandler::Role role = PointerHandler::Role::none;
    std::function<QPointF(QPointF)> fromGlobal;
    QPointF last;
  };
  struct Track {
    int pointer = 0;
    bool touch = false;
    bool secondClick = false;
    std::vector<Participant> participants;
    PointerHandler* claimedBy = nullptr;
    QPointer<QWidget> pressOwner;
    QPointer<QWidget> mouseReceiver;
  };
  struct Portal {
    QPointer<QWidget> host;
    std::function<QPointF(QPointF)> toHost;
  };

  bool handleMouse(QWidget* receiver, QEvent* event);
  bool handleTouch(QWidget* receiver, QEvent* event);
  void down(int pointer, bool touch, QWidget* hit, QPointF global, qint64 time, Qt::KeyboardModifiers mods,
            bool secondClick = false);
  void move(int pointer, QPointF global, qint64 time, Qt::KeyboardModifiers mods);
  void up(int pointer, QPointF global, qint64 time, Qt::KeyboardModifiers mods, bool cancelled);
  Track* track(int pointer);
  void collect(Track& track, QWidget* hit, QPointF global);
  void takePressIfButton(Track& track, QWidget* widget);
  void add(Track& track, QWidget* widget, const std::function<QPointF(QPointF)>& fromGlobal);
  PointerEvent eventFor(Participant& p, PointerEvent::Kind kind, const Track& t, QPointF global, qint64 time,
                        Qt::KeyboardModifiers mods);
  void forget(QObject* widget, const PointerHandler* handler = nullptr);
  void cancelLosers(int pointer);

  QHash<QObject*, std::vector<PointerHandler*>> handlers_;
  QHash<QObject*, Portal> portals_;
  std::vector<Track> tracks_;
  // A mouse event is delivered once per widget that it propagates to; we act on its first delivery.
  struct MouseKey {
    int type = 0;
    quint64 timestamp = 0;
    QPointF global;
  } lastMouse_;
  bool synthesizing_ = false;
};

}  // namespace platform
