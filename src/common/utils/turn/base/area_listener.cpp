/*
 * Passes left-button mouse events to the listeners on the receiving widget and its parents,
 * innermost first, through one event filter on the application. The filter never consumes an
 * event, so the widgets handle it as usual. Each listener then asks AreaPointer, by its area
 * number, whether its callback may run, after setting the area up on a press and before resetting
 * it on a release.
 */
#include "common/utils/turn/base/area_listener.h"

#include <QApplication>
#include <QMouseEvent>

#include <vector>

#include "common/utils/turn/base/area_pointer.h"

namespace {

// Routes each mouse event once to the listeners on the receiver's chain of
// parents. Qt hands an ignored event on to the parent (through the same filter)
// as a copy with the same time stamp and screen position; those are skipped.
class AreaPointerRouter : public QObject {
 public:
  // One filter for the application, made with the first listener.
  static AreaPointerRouter* instance() {
    // The application owns the router and deletes it; the QPointer then turns null. With no
    // application the result is null, which callers must check.
    static QPointer<AreaPointerRouter> router;
    if (!router && qApp) {
      router = new AreaPointerRouter;
      router->setParent(qApp);
      qApp->installEventFilter(router);
    }
    return router;
  }

  // A multi-hash, since several listeners may sit on the same child.
  void add(AreaListener* listener) { listeners_.insert(listener->child(), listener); }
  void remove(AreaListener* listener) { listeners_.remove(listener->child(), listener); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease) {
      return false;
    }
    if (listeners_.isEmpty() || !watched->isWidgetType()) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // A move event carries no button of its own, so the held buttons are tested; a press or
    // release is judged by the button that changed.
    if (type == QEvent::MouseMove ? !(mouse->buttons() & Qt::LeftButton) : mouse->button() != Qt::LeftButton) {
      return false;
    }
    auto* receiver = static_cast<QWidget*>(watched);
    if (handedOn(receiver, mouse)) return false;
    last_ = {type, mouse->timestamp(), mouse->globalPosition(), receiver};
    dispatch(receiver, mouse);
    return false;
  }

 private:
  struct Seen {
    QEvent::Type type = QEvent::None;
    quint64 timestamp = 0;
    QPointF global;
    QPointer<QWidget> receiver;
  };

  // A press ignored by a label arrives again at its panel with equal type, time and position. The
  // panel is an ancestor of the recorded label, so the copy is skipped.
  bool handedOn(QWidget* receiver, QMouseEvent* mouse) const {
    return last_.receiver && last_.type == mouse->type() && last_.timestamp == mouse->timestamp() &&
           last_.global == mouse->globalPosition() && receiver->isAncestorOf(last_.receiver);
  }

  void dispatch(QWidget* receiver, QMouseEvent* mouse) {
    // Collected before any callback runs, because a callback may create or delete listeners; the
    // QPointers show which ones are gone.
    std::vector<QPointer<AreaListener>> chain;
    for (QWidget* w = receiver; w; w = w->parentWidget()) {
      // values() lists the latest insertion first; the first made is innermost.
      const QList<AreaListener*> here = listeners_.values(w);
      for (auto it = here.rbegin(); it != here.rend(); ++it) chain.emplace_back(*it);
    }
    const QPointF position = mouse->position();
    const QPointF global = mouse->globalPosition();
    const QPointer<QWidget> target = receiver;
    for (const QPointer<AreaListener>& listener : chain) {
      // The position is mapped from the receiver, so delivery stops if a callback deleted it.
      if (!target) return;
      if (!listener || !listener->child()) continue;
      const AreaPointerEvent e{receiver->mapTo(listener->child(), position), global};
      switch (mouse->type()) {
        case QEvent::MouseMove:
          listener->pointerMove(e);
          break;
        case QEvent::MouseButtonRelease:
          listener->pointerUp(e);
          break;
        // Takes double clicks along with presses, so the second press of a quick pair is a pointer
        // down too.
        default:
          listener->pointerDown(e);
      }
    }
  }

  QMultiHash<QWidget*, AreaListener*> listeners_;
  Seen last_;
};

}  // namespace

AreaListener* AreaListener::builder(QWidget* child, int area, Callbacks callbacks) {
  if (!child) return nullptr;
  // The listener becomes a QObject child of the widget and is deleted with it.
  return new AreaListener(child, area, std::move(callbacks));
}

AreaListener::AreaListener(QWidget* child, int area, Callbacks callbacks)
    : QObject(child), child_(child), area_(area), callbacks_(std::move(callbacks)) {
  if (AreaPointerRouter* router = AreaPointerRouter::instance()) router->add(this);
}

AreaListener::~AreaListener() {
  if (AreaPointerRouter* router = AreaPointerRouter::instance()) router->remove(this);
}

void AreaListener::pointerDown(const AreaPointerEvent& event) {
  // Set up before the question is asked, and even when there is no callback.
  AreaPointer::setUp(area_);
  if (AreaPointer::can(area_) && callbacks_.onPointerDown) callbacks_.onPointerDown(event);
}

void AreaListener::pointerMove(const AreaPointerEvent& event) {
  if (callbacks_.onPointerMove && AreaPointer::can(area_)) callbacks_.onPointerMove(event);
}

void AreaListener::pointerUp(const AreaPointerEvent& event) {
  if (AreaPointer::can(area_) && callbacks_.onPointerUp) callbacks_.onPointerUp(event);
  // Comes after the callback, and also runs when the area was not allowed to act.
  AreaPointer::reset(area_);
}
