/*
 * Keeps floating views in two maps by key, one for entries up in the window and one for entries
 * kept hidden, and moves the mini player between them. injectOverlay wraps the view in a frame
 * that fills the window and masks itself to the view's children; the maps, the overlay host and
 * deletion all work on that frame, not on the view. Both maps hold guarded pointers and are looked
 * up through alive(), so a frame that died with its window frees its key.
 */
#include "common/utils/tools/overlay_manager.h"

#include "platform/logger.h"
#include "platform/navigator.h"
#include "platform/overlay_host.h"
#include "platform/widget_watch.h"

#include <QPointer>
#include <QRegion>
#include <QVBoxLayout>
#include <QWidget>

#include <map>

namespace {

// Fills the window around one view; hit only where the view's children are.
class OverlayEntryFrame : public QWidget {
 public:
  OverlayEntryFrame(QWidget* view, QWidget* window) : QWidget(window), view_(view) {
    setObjectName(QStringLiteral("OverlayEntry"));
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(view);
    using Change = platform::WidgetWatch::Change;
    // The view is watched for children coming and going as well as for its own geometry, because
    // the hit area depends on both.
    watches_ << platform::WidgetWatch::follow(
        view, this,
        Change::childAdded | Change::childRemoved | Change::moved | Change::resized | Change::shown | Change::hidden,
        [this](Change change, QObject* child) {
          if (change == Change::childAdded && child->isWidgetType()) followChild(static_cast<QWidget*>(child));
          updateHitArea();
        });
    // Children the view already has will not be announced as added, so they are followed here.
    for (QObject* child : view->children()) {
      if (child->isWidgetType()) followChild(static_cast<QWidget*>(child));
    }
    // No layout sizes the frame itself, so it takes the window's size now and again on each
    // windowResized.
    setGeometry(window->rect());
    platform::OverlayHost* host = platform::OverlayHost::of(window);
    connect(host, &platform::OverlayHost::windowResized, this,
            [this](const QSize& size) { setGeometry(QRect(QPoint(0, 0), size)); });
  }

  ~OverlayEntryFrame() override {
    // The view and its children go after the frame's own part: they have no hit area left to change.
    for (const QPointer<platform::WidgetWatch>& watch : std::as_const(watches_)) delete watch.data();
  }

 protected:
  void resizeEvent(QResizeEvent*) override { updateHitArea(); }

 private:
  void followChild(QWidget* child) {
    using Change = platform::WidgetWatch::Change;
    watches_ << platform::WidgetWatch::follow(child, this,
                                              Change::moved | Change::resized | Change::shown | Change::hidden,
                                              [this](Change, QObject*) { updateHitArea(); });
  }

  // Builds the mask from the view's direct children: with the view at (0, 0) and one child at (20,
  // 500) sized 300 x 60, only that rectangle takes the pointer. Hidden children still set
  // hasChildren, so hiding them all lets the pointer through instead of making the whole entry
  // block the page.
  void updateHitArea() {
    if (!view_) return;
    bool hasChildren = false;
    QRegion area;
    for (QObject* child : view_->children()) {
      auto* widget = qobject_cast<QWidget*>(child);
      // A child that is a window of its own has screen coordinates and does not lie inside the
      // frame.
      if (!widget || widget->isWindow()) continue;
      hasChildren = true;
      // isHidden asks for the child's own state; isVisible would be false for every child while
      // the frame itself is hidden.
      if (!widget->isHidden()) area += widget->geometry().translated(view_->pos());
    }
    if (!hasChildren) area = rect();
    // An empty region would mean "no mask" to Qt, i.e. everything: take no pointer at all instead.
    setAttribute(Qt::WA_TransparentForMouseEvents, area.isEmpty());
    if (!area.isEmpty()) setMask(area);
  }

  QPointer<QWidget> view_;
  QList<QPointer<platform::WidgetWatch>> watches_;
};

std::map<OverlayKey, QPointer<QWidget>>& shownEntries() {
  static std::map<OverlayKey, QPointer<QWidget>> entries;
  return entries;
}

std::map<OverlayKey, QPointer<QWidget>>& hiddenEntries() {
  static std::map<OverlayKey, QPointer<QWidget>> entries;
  return entries;
}

// A frame deleted with its window counts as gone.
QWidget* alive(std::map<OverlayKey, QPointer<QWidget>>& entries, OverlayKey key) {
  const auto it = entries.find(key);
  if (it == entries.end()) return nullptr;
  if (!it->second) {
    entries.erase(it);
    return nullptr;
  }
  return it->second.data();
}

platform::OverlayHost* rootOverlay() {
  platform::Navigator* navigator = platform::Navigator::root();
  return navigator ? platform::OverlayHost::of(navigator) : nullptr;
}

void refuseOverlay(QWidget* view, const QString& why) {
  logger().info(why);
  // A view that has a parent is left alone, since that parent owns it.
  if (view && !view->parentWidget()) view->deleteLater();
}

}  // namespace

void OverlayManager::injectOverlay(QWidget* view, OverlayKey key, bool ifshow) {
  platform::OverlayHost* host = rootOverlay();
  if (!host) return refuseOverlay(view, QStringLiteral("系统没有初始化完成"));
  if (hasOverlay(key)) return refuseOverlay(view, QStringLiteral("overlay 没有销毁，不允许重复插入"));
  if (!view) return;
  // The frame's layout makes the view a child of the frame, so deleting the frame later deletes
  // the view too.
  auto* frame = new OverlayEntryFrame(view, host->window());
  if (ifshow) {
    host->show(frame, platform::OverlayHost::Kind::floating);
    shownEntries()[key] = frame;
  } else {
    frame->hide();
    hiddenEntries()[key] = frame;
  }
}

void OverlayManager::removeOverlay(OverlayKey key) {
  if (QWidget* frame = alive(shownEntries(), key)) {
    if (platform::OverlayHost* host = platform::OverlayHost::of(frame)) host->remove(frame);
    // Deferred, so that a handler inside the view can take down its own entry.
    frame->deleteLater();
  } else if (QWidget* kept = alive(hiddenEntries(), key)) {
    kept->deleteLater();
  }
  // The key is freed at once: the frame lives on until the event loop deletes it, and a new view
  // may be put up before then.
  shownEntries().erase(key);
  hiddenEntries().erase(key);
}

bool OverlayManager::hasOverlay(OverlayKey key) { return alive(shownEntries(), key) || alive(hiddenEntries(), key); }

bool OverlayManager::isShown(OverlayKey key) { return alive(shownEntries(), key); }

void OverlayManager::hide() {
  QWidget* frame = alive(shownEntries(), OverlayKey::music);
  if (!frame) return;
  if (platform::OverlayHost* host = platform::OverlayHost::of(frame)) host->remove(frame);
  shownEntries().erase(OverlayKey::music);
  hiddenEntries()[OverlayKey::music] = frame;
}

void OverlayManager::show() {
  QWidget* frame = alive(hiddenEntries(), OverlayKey::music);
  // Without a root navigator the entry stays in the hidden map, ready for a later call.
  if (!frame || !rootOverlay()) return;
  platform::OverlayHost::of(frame)->show(frame, platform::OverlayHost::Kind::floating);
  hiddenEntries().erase(OverlayKey::music);
  shownEntries()[OverlayKey::music] = frame;
}
