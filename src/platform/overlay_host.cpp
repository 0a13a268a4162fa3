#include "platform/overlay_host.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QResizeEvent>
#include <QShortcut>
#include <QWidget>

namespace platform {
namespace {

// Holds one modal layer over the whole window and keeps Tab focus inside it.
class ModalFrame : public QWidget {
 public:
  explicit ModalFrame(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("OverlayModalFrame"));
    setFocusPolicy(Qt::StrongFocus);
  }

  void setLayer(QWidget* layer) {
    layer_ = layer;
    layer->setParent(this);
    layer->setGeometry(rect());
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    if (layer_) layer_->setGeometry(QRect(QPoint(0, 0), event->size()));
  }

  // Keys that the layer leaves alone stop here rather than reach the window.
  void keyPressEvent(QKeyEvent* event) override { event->accept(); }
  void keyReleaseEvent(QKeyEvent* event) override { event->accept(); }

  bool focusNextPrevChild(bool next) override {
    QList<QWidget*> chain;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
      if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
        chain.append(w);
      }
    }
    if (chain.isEmpty()) return true;
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    qsizetype to;
    if (at < 0) {
      to = next ? 0 : chain.size() - 1;
    } else {
      to = (at + (next ? 1 : chain.size() - 1)) % chain.size();
    }
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }

 private:
  QPointer<QWidget> layer_;
};

bool isInputEvent(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

// The first widget of the layer that takes focus, else the layer's frame.
QWidget* focusTarget(QWidget* frame, QWidget* layer) {
  if (layer->focusPolicy() != Qt::NoFocus) return layer;
  for (QWidget* w : layer->findChildren<QWidget*>()) {
    if (w->focusPolicy() & Qt::TabFocus && w->isEnabled()) return w;
  }
  return frame;
}

}  // namespace

OverlayHost::OverlayHost(QWidget* window) : QObject(window), window_(window) {
  setObjectName(QStringLiteral("OverlayHost"));
  window_->installEventFilter(this);
}

OverlayHost* OverlayHost::of(QWidget* widget) {
  if (!widget) return nullptr;
  QWidget* window = widget->window();
  if (auto* host = window->findChild<OverlayHost*>(QString(), Qt::FindDirectChildrenOnly)) return host;
  return new OverlayHost(window);
}

int OverlayHost::indexOf(const QWidget* layer) const {
  for (int i = 0; i < entries_.size(); ++i) {
    if (entries_[i].layer == layer) return i;
  }
  return -1;
}

bool OverlayHost::contains(const QWidget* layer) const { return layer && indexOf(layer) >= 0; }

QList<QWidget*> OverlayHost::layers() const {
  QList<QWidget*> out;
  for (const Entry& e : entries_) {
    if (e.layer) out.append(e.layer);
  }
  return out;
}

QWidget* OverlayHost::topModal() const {
  for (auto it = entries_.crbegin(); it != entries_.crend(); ++it) {
    if (it->kind == Kind::modal && it->layer) return it->layer;
  }
  return nullptr;
}

void OverlayHost::show(QWidget* layer, Kind kind) {
  if (!layer || layer == window_) return;
  if (const int at = indexOf(layer); at >= 0) forget(at, false);

  Entry entry{layer, layer, kind, {}};
  if (kind == Kind::modal) {
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused->window() == window_) entry.focusBefore = focused;
    auto* frame = new ModalFrame(window_);
    frame->setGeometry(window_->rect());
    frame->setLayer(layer);
    entry.frame = frame;
  } else if (layer->parentWidget() != window_) {
    const QRect geometry = layer->geometry();
    layer->setParent(window_);
    layer->setGeometry(geometry);
  }
  connect(layer, &QObject::destroyed, this, &OverlayHost::layerDestroyed, Qt::UniqueConnection);

  entries_.append(entry);
  layer->show();
  entry.frame->show();
  restack();
  if (kind == Kind::modal) focusTarget(entry.frame, layer)->setFocus(Qt::PopupFocusReason);
  updateInputGrab();
  emit layersChanged();
}

void OverlayHost::remove(QWidget* layer) {
  if (const int at = layer ? indexOf(layer) : -1; at >= 0) forget(at, true);
}

void OverlayHost::forget(int index, bool restoreFocus, bool layerAlive) {
  int modalAbove = -1;
  for (int i = index + 1; i < entries_.size() && modalAbove < 0; ++i) {
    if (entries_[i].kind == Kind::modal && entries_[i].layer) modalAbove = i - 1;  // index after takeAt
  }
  const Entry entry = entries_.takeAt(index);
  if (layerAlive && entry.layer) {
    entry.layer->hide();
    if (entry.layer->parentWidget() != window_) entry.layer->setParent(window_);
  }
  if (entry.kind == Kind::modal) {
    if (entry.frame) {
      // A frame that still holds its dying layer is not hidden (that would reach the
      // half-destroyed layer); it only stops catching the pointer until it goes.
      if (layerAlive) {
        entry.frame->hide();
      } else {
        entry.frame->setAttribute(Qt::WA_TransparentForMouseEvents);
      }
      entry.frame->deleteLater();
    }
    if (modalAbove >= 0) {
      // The modal layer above had the focus handed over from this one: hand it further down.
      Entry& above = entries_[modalAbove];
      if (!above.focusBefore || !above.focusBefore->isVisible()) above.focusBefore = entry.focusBefore;
    } else if (restoreFocus && entry.focusBefore) {
      entry.focusBefore->setFocus(Qt::PopupFocusReason);
    }
  }
  updateInputGrab();
  emit layersChanged();
}

void OverlayHost::layerDestroyed(QObject* layer) {
  // A widget announces its end before its guards clear, so match the pointer too.
  for (int i = int(entries_.size()) - 1; i >= 0; --i) {
    if (entries_[i].layer.isNull() || entries_[i].layer.data() == layer) forget(i, true, false);
  }
}

void OverlayHost::restack() {
  restackQueued_ = false;
  for (const Entry& e : entries_) {
    if (e.frame) e.frame->raise();
  }
}

void OverlayHost::updateInputGrab() {
  const bool needed = topModal() != nullptr;
  holdShortcuts();
  if (needed == grabbing_) return;
  grabbing_ = needed;
  if (needed) {
    qApp->installEventFilter(this);
  } else {
    qApp->removeEventFilter(this);
  }
}

void OverlayHost::holdShortcuts() {
  for (const QPointer<QObject>& held : std::as_const(heldShortcuts_)) {
    if (auto* action = qobject_cast<QAction*>(held)) action->setEnabled(true);
    if (auto* shortcut = qobject_cast<QShortcut*>(held)) shortcut->setEnabled(true);
  }
  heldShortcuts_.clear();
  if (!topModal()) return;
  // A shortcut beneath a modal layer would take its key before the layer's focus sees
  // it (Escape, which the layer answers itself): it rests while the layer is up.
  for (QAction* action : window_->findChildren<QAction*>()) {
    if (action->isEnabled() && !action->shortcuts().isEmpty() && !isAllowed(action)) {
      action->setEnabled(false);
      heldShortcuts_ << action;
    }
  }
  for (QShortcut* shortcut : window_->findChildren<QShortcut*>()) {
    if (shortcut->isEnabled() && !isAllowed(shortcut)) {
      shortcut->setEnabled(false);
      heldShortcuts_ << shortcut;
    }
  }
}

bool OverlayHost::isAllowed(QObject* receiver) const {
  QWidget* widget = qobject_cast<QWidget*>(receiver);
  if (!widget) {
    QObject* owner = nullptr;
    if (auto* shortcut = qobject_cast<QShortcut*>(receiver)) owner = shortcut->parent();
    if (auto* action = qobject_cast<QAction*>(receiver)) {
      const QList<QObject*> on = action->associatedObjects();
      owner = on.isEmpty() ? action->parent() : on.first();
    }
    widget = qobject_cast<QWidget*>(owner);
    if (!widget) return true;
  }
  if (widget->window() != window_) return true;
  // Allowed: the topmost modal layer and whatever lies above it.
  int from = -1;
  for (int i = int(entries_.size()) - 1; i >= 0; --i) {
    if (entries_[i].kind == Kind::modal && entries_[i].layer) {
      from = i;
      break;
    }
  }
  if (from < 0) return true;
  for (int i = from; i < entries_.size(); ++i) {
    const QWidget* frame = entries_[i].frame;
    if (frame && (frame == widget || frame->isAncestorOf(widget))) return true;
  }
  return false;
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) {
    if (event->type() == QEvent::Resize) {
      const QSize size = static_cast<QResizeEvent*>(event)->size();
      for (const Entry& e : entries_) {
        if (e.kind == Kind::modal && e.frame) e.frame->setGeometry(QRect(QPoint(0, 0), size));
      }
      emit windowResized(size);
    } else if (event->type() == QEvent::ChildAdded && !entries_.isEmpty() && !restackQueued_) {
      // A page widget added to the window later must not cover the layers.
      restackQueued_ = true;
      QMetaObject::invokeMethod(this, &OverlayHost::restack, Qt::QueuedConnection);
    }
  }
  if (grabbing_ && isInputEvent(event->type()) && !isAllowed(watched)) {
    // A key asked about on its way to the shortcuts is not wanted beneath the layer;
    // accepted here, it would keep the layer's own shortcuts (the input's Ctrl+Enter)
    // from acting.
    if (event->type() == QEvent::ShortcutOverride) {
      event->ignore();
    } else {
      event->accept();
    }
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace platform
