/*
 * Watches the application's mouse and touch events through one event filter and turns a press into
 * a track: the list of handlers found between the pressed widget and its window. Moves and the
 * release go to that list, not to whatever lies under the pointer by then. A handler that claims
 * the track stays in it beside the listeners, while the other competitors get a cancel and drop
 * out. Handlers may claim, detach or delete widgets while they are being called, so loops over a
 * live track go by index and look it up again at each step.
 */
#include "platform/pointer_router.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QWidget>

#include <algorithm>

namespace platform {

// The filter sits on the application object, so a QApplication must exist before the first call to
// instance().
PointerRouter::PointerRouter() { qApp->installEventFilter(this); }

PointerRouter& PointerRouter::instance() {
  static PointerRouter* router = new PointerRouter;  // lives as long as the application
  return *router;
}

void PointerRouter::attach(QWidget* widget, PointerHandler* handler) {
  PointerRouter& r = instance();
  // Connected only for a widget in neither map, so that a second handler, or a portal on top of a
  // handler, does not connect destroyed again.
  if (!r.handlers_.contains(widget) && !r.portals_.contains(widget)) {
    connect(widget, &QObject::destroyed, &r, [&r](QObject* o) { r.forget(o); });
  }
  std::vector<PointerHandler*>& handlers = r.handlers_[widget];
  if (std::find(handlers.begin(), handlers.end(), handler) == handlers.end()) handlers.push_back(handler);
  widget->setAttribute(Qt::WA_AcceptTouchEvents);
}

// The widget's portal and its other handlers stay. A null handler would remove them all, since
// forget takes null to mean the whole widget.
void PointerRouter::detach(QWidget* widget, PointerHandler* handler) { instance().forget(widget, handler); }

void PointerRouter::setPortal(QWidget* owner, QWidget* host, std::function<QPointF(QPointF)> toHost) {
  PointerRouter& r = instance();
  if (!r.portals_.contains(owner) && !r.handlers_.contains(owner)) {
    connect(owner, &QObject::destroyed, &r, [&r](QObject* o) { r.forget(o); });
  }
  // Replaces an earlier portal of the same owner.
  r.portals_.insert(owner, Portal{host, std::move(toHost)});
  owner->setAttribute(Qt::WA_AcceptTouchEvents);
}

void PointerRouter::forget(QObject* widget, const PointerHandler* handler) {
  if (handler) {
    auto it = handlers_.find(widget);
    // The entry stays even when its list becomes empty: attach then still knows the widget and
    // does not connect destroyed twice.
    if (it != handlers_.end()) std::erase(*it, handler);
  } else {
    handlers_.remove(widget);
    portals_.remove(widget);
  }
  for (Track& t : tracks_) {
    for (Participant& p : t.participants) {
      // QPointers are already cleared when destroyed is emitted, so a deleted widget shows up here
      // as null and not as an equal pointer.
      const bool gone = p.widget == widget && (!handler || p.handler == handler);
      // The participant itself stays in place, because erasing it would shift the indices that a
      // running loop in down, move or cancelLosers relies on.
      if (gone || !p.widget) p.handler = nullptr;
    }
  }
}

// The result is good only until tracks_ gains or loses an element, so look it up again after
// calling a handler.
PointerRouter::Track* PointerRouter::track(int pointer) {
  for (Track& t : tracks_) {
    if (t.pointer == pointer) return &t;
  }
  return nullptr;
}

// False for a pointer without a track. With a null handler it tells whether an existing track is
// still unclaimed.
bool PointerRouter::isClaimedBy(int pointer, const PointerHandler* handler) const {
  for (const Track& t : tracks_) {
    if (t.pointer == pointer) return t.claimedBy == handler;
  }
  return false;
}

// collect has walked the whole chain before the first handler is asked, so an enabled button on
// it, even one around the control, already owns the press and keeps it.
void PointerRouter::claimPress(int pointer, QWidget* control) {
  Track* t = track(pointer);
  if (t && !t->pressOwner) t->pressOwner = control;
}

QWidget* PointerRouter::pressOwner(int pointer) const {
  for (const Track& t : tracks_) {
    if (t.pointer == pointer) return t.pressOwner;
  }
  return nullptr;
}

// The first claim stands until the track ends; a later one, or one for a pointer without a track,
// does nothing.
void PointerRouter::claim(int pointer, PointerHandler* handler) {
  Track* t = track(pointer);
  if (!t || t->claimedBy) return;
  t->claimedBy = handler;
  cancelLosers(pointer);
}

// Listeners are passed over, and so is a handler that has not been asked yet, as its role is still
// none. The call at the end of down catches the latter.
void PointerRouter::cancelLosers(int pointer) {
  Track* t = track(pointer);
  if (!t || !t->claimedBy) return;
  PointerHandler* winner = t->claimedBy;
  // Cancel the losers after the claimer has been marked, so that they cannot claim back.
  std::vector<size_t> losers;
  for (size_t i = 0; i < t->participants.size(); ++i) {
    const Participant& p = t->participants[i];
    if (p.handler && p.handler != winner && p.role == PointerHandler::Role::competitor) losers.push_back(i);
  }
  for (size_t i : losers) {
    t = track(pointer);  // a cancelled handler may start or end other pointers
    if (!t || i >= t->participants.size()) return;
    Participant& p = t->participants[i];
    PointerHandler* h = p.handler;
    // Cleared before the call, so that the cancel is the last event this handler gets from the
    // track.
    p.handler = nullptr;
    PointerEvent e;
    e.kind = PointerEvent::Kind::cancel;
    e.pointer = pointer;
    e.position = p.last;
    e.touch = t->touch;
    if (h) h->pointerCancel(e);
  }
}

// Fixes the order in which handlers are asked. If the hit widget B lies in A, and A has a portal
// showing V directly inside its host, the order is B, V, the host, A, then the parents of A.
void PointerRouter::collect(Track& t, QWidget* hit, QPointF global) {
  for (QWidget* w = hit; w; w = w->parentWidget()) {
    auto portal = portals_.constFind(w);
    if (portal != portals_.constEnd() && portal->host) {
      QWidget* host = portal->host;
      QWidget* owner = w;
      const auto toHost = portal->toHost;
      const QPointF hostPos = toHost(owner->mapFromGlobal(global));
      QWidget* inner = host->childAt(hostPos.toPoint());
      // Stops at the host: the walk goes on from the owner instead, and mapFrom below needs the
      // host to be the widget itself or an ancestor of it.
      for (QWidget* v = inner ? inner : host; v; v = (v == host ? nullptr : v->parentWidget())) {
        takePressIfButton(t, v);
        QPointer<QWidget> vp(v), ownerp(owner), hostp(host);
        add(t, v, [vp, ownerp, hostp, toHost](QPointF g) {
          if (!vp || !ownerp || !hostp) return QPointF();
          return vp->mapFrom(hostp, toHost(ownerp->mapFromGlobal(g)));
        });
      }
    }
    takePressIfButton(t, w);
    QPointer<QWidget> wp(w);
    add(t, w, [wp](QPointF g) { return wp ? wp->mapFromGlobal(g) : QPointF(); });
  }
}

// Called from the inside outwards, so the innermost enabled button wins; a disabled one is skipped
// and leaves the press to a button around it.
void PointerRouter::takePressIfButton(Track& t, QWidget* widget) {
  // A button owns the presses that go down on it, whatever holds it.
  if (!t.pressOwner && widget->isEnabled() && qobject_cast<QAbstractButton*>(widget)) t.pressOwner = widget;
}

void PointerRouter::add(Track& t, QWidget* widget, const std::function<QPointF(QPointF)>& fromGlobal) {
  auto h = handlers_.constFind(widget);
  if (h == handlers_.constEnd()) return;
  for (PointerHandler* handler : *h) {
    Participant p;
    p.widget = widget;
    p.handler = handler;
    p.fromGlobal = fromGlobal;
    t.participants.push_back(std::move(p));
  }
}

// Call it once per participant and event, because it moves p.last on. With last at (10, 10) and
// the pointer now at (14, 9), delta is (4, -1); a second call would give (0, 0).
PointerEvent PointerRouter::eventFor(Participant& p, PointerEvent::Kind kind, const Track& t, QPointF global,
                                     qint64 time, Qt::KeyboardModifiers mods) {
  PointerEvent e;
  e.kind = kind;
  e.pointer = t.pointer;
  e.position = p.fromGlobal(global);
  e.delta = kind == PointerEvent::Kind::down ? QPointF() : e.position - p.last;
  p.last = e.position;
  e.timeMs = time;
  e.touch = t.touch;
  e.secondClick = t.secondClick && kind == PointerEvent::Kind::down;
  e.modifiers = mods;
  return e;
}

void PointerRouter::down(int pointer, bool touch, QWidget* hit, QPointF global, qint64 time, Qt::KeyboardModifiers mods,
                         bool secondClick) {
  up(pointer, global, time, mods, true);  // a stale track of the same id is cancelled
  Track t;
  t.pointer = pointer;
  t.touch = touch;
  t.secondClick = secondClick;
  collect(t, hit, global);
  // No track is kept without a participant, so pressOwner then answers null even over a button.
  if (t.participants.empty()) return;
  tracks_.push_back(std::move(t));
  // Handlers may add or claim while being asked; look the track up again each time.
  for (size_t i = 0;; ++i) {
    Track* tr = track(pointer);
    if (!tr || i >= tr->participants.size()) break;
    Participant& p = tr->participants[i];
    if (!p.handler) continue;
    PointerEvent e = eventFor(p, PointerEvent::Kind::down, *tr, global, time, mods);
    p.role = p.handler->pointerDown(e);
    if (p.role == PointerHandler::Role::none) {
      tr = track(pointer);
      if (tr) tr->participants[i].handler = nullptr;
    }
  }
  // A competitor that claimed as the pointer went down beats those asked after it too.
  cancelLosers(pointer);
}

// When a handler claims during its move, the competitors after it are cancelled before their turn
// and do not see this move; listeners still do.
void PointerRouter::move(int pointer, QPointF global, qint64 time, Qt::KeyboardModifiers mods) {
  for (size_t i = 0;; ++i) {
    Track* t = track(pointer);
    if (!t || i >= t->participants.size()) break;
    Participant& p = t->participants[i];
    if (!p.handler) continue;
    PointerHandler* h = p.handler;
    PointerEvent e = eventFor(p, PointerEvent::Kind::move, *t, global, time, mods);
    h->pointerMove(e);
  }
}

void PointerRouter::up(int pointer, QPointF global, qint64 time, Qt::KeyboardModifiers mods, bool cancelled) {
  auto it = std::find_if(tracks_.begin(), tracks_.end(), [pointer](const Track& t) { return t.pointer == pointer; });
  if (it == tracks_.end()) return;
  // Taken out of tracks_ first, so handlers called below find the pointer already ended and may
  // start a new track. A widget deleted meanwhile is noticed through its QPointer, as forget no
  // longer reaches this track.
  Track t = std::move(*it);
  tracks_.erase(it);
  for (Participant& p : t.participants) {
    if (!p.handler || !p.widget) continue;
    PointerEvent e =
        eventFor(p, cancelled ? PointerEvent::Kind::cancel : PointerEvent::Kind::up, t, global, time, mods);
    if (cancelled) {
      p.handler->pointerCancel(e);
    } else {
      p.handler->pointerUp(e);
    }
  }
}

bool PointerRouter::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
      if (synthesizing_ || !watched->isWidgetType()) {
        return false;
      } else {
        // A handler may delete the widget that the event is on its way to (a list rebuilt on
        // release): then the event must go no further.
        QPointer<QObject> receiver(watched);
        const bool swallow = handleMouse(static_cast<QWidget*>(watched), event);
        return swallow || !receiver;
      }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      if (!watched->isWidgetType()) return false;
      return handleTouch(static_cast<QWidget*>(watched), event);
    default:
      return false;
  }
}

bool PointerRouter::handleMouse(QWidget* receiver, QEvent* event) {
  auto* me = static_cast<QMouseEvent*>(event);
  const MouseKey key{event->type(), me->timestamp(), me->globalPosition()};
  const bool repeat =
      key.type == lastMouse_.type && key.timestamp == lastMouse_.timestamp && key.global == lastMouse_.global;
  lastMouse_ = key;
  Track* t = track(0);
  // Read before the event is dispatched: the move during which a handler claims still reaches the
  // widget, and swallowing starts with the next event.
  const bool claimedByCompetitor = t && t->claimedBy;
  if (repeat) {
    // A propagated copy: swallow it too when the first delivery was swallowed.
    return claimedByCompetitor && event->type() != QEvent::MouseButtonPress;
  }
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
    QPointer<QWidget> alive(receiver);
    emit pressed(receiver);
    if (!alive) return true;
  }
  const qint64 time = static_cast<qint64>(me->timestamp());
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (me->button() != Qt::LeftButton) return false;
      down(0, false, receiver, me->globalPosition(), time, me->modifiers());
      if (Track* nt = track(0)) nt->mouseReceiver = receiver;
      return false;
    // If the mouse already has a track, the press did come separately, and another down would
    // cancel that track.
    case QEvent::MouseButtonDblClick:
      // The second press of a double click, where it comes without a press of its own.
      if (me->button() != Qt::LeftButton || t) return false;
      down(0, false, receiver, me->globalPosition(), time, me->modifiers(), true);
      if (Track* nt = track(0)) nt->mouseReceiver = receiver;
      return false;
    case QEvent::MouseMove:
      if (!t) return false;
      move(0, me->globalPosition(), time, me->modifiers());
      return claimedByCompetitor;
    case QEvent::MouseButtonRelease: {
      if (!t || me->button() != Qt::LeftButton) return false;
      // Both values are read before up, which removes the track.
      QPointer<QWidget> grabber = t->mouseReceiver;
      const bool claimed = t->claimedBy != nullptr;
      up(0, me->globalPosition(), time, me->modifiers(), false);
      if (claimed && grabber) {
        // Let the widget under the drag finish its press away from itself, so it does not click.
        QMouseEvent away(QEvent::MouseButtonRelease, QPointF(-1e6, -1e6), QPointF(-1e6, -1e6), Qt::LeftButton,
                         Qt::NoButton, me->modifiers());
        // sendEvent passes through this same filter, and the flag lets the made-up release go by
        // without being handled as a real one.
        synthesizing_ = true;
        QCoreApplication::sendEvent(grabber, &away);
        synthesizing_ = false;
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

bool PointerRouter::handleTouch(QWidget* receiver, QEvent* event) {
  auto* te = static_cast<QTouchEvent*>(event);
  const qint64 time = static_cast<qint64>(te->timestamp());
  QWidget* top = receiver->window();
  for (const QEventPoint& point : te->points()) {
    // Shifted by one because 0 is the mouse: touch id 0 becomes pointer 1.
    const int pointer = point.id() + 1;
    const QPointF global = point.globalPosition();
    switch (point.state()) {
      case QEventPoint::State::Pressed: {
        // Looked up per point from the window, since one touch event can carry points that lie
        // over different widgets.
        QWidget* found = top->childAt(top->mapFromGlobal(global).toPoint());
        QPointer<QWidget> hit(found ? found : top);
        emit pressed(hit);
        if (hit) down(pointer, true, hit, global, time, te->modifiers());
        break;
      }
      case QEventPoint::State::Updated:
        move(pointer, global, time, te->modifiers());
        break;
      case QEventPoint::State::Released:
        up(pointer, global, time, te->modifiers(), event->type() == QEvent::TouchCancel);
        break;
      default:
        break;
    }
  }
  if (event->type() == QEvent::TouchCancel) {
    // Walks a copy, because up erases from tracks_. The position passed is just a default, so
    // handlers must not read a place from this cancel.
    for (const Track& t : std::vector<Track>(tracks_)) {
      if (t.touch) up(t.pointer, {}, time, te->modifiers(), true);
    }
  }
  event->accept();
  return true;
}

}  // namespace platform
