/*
 * Gives a page its window shortcuts and sends Escape to the back handlers inside it. Nothing
 * registers a handler: it is a child of its owner, goBack finds it by searching the page's object
 * tree at each call, and it goes when the owner goes. Serials come from one counter for the whole
 * process, so they compare across owners.
 */
#include "platform/page_keys.h"

#include <QAbstractButton>
#include <QAction>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {

quint64 nextSerial() {
  static quint64 serial = 0;
  return ++serial;
}

}  // namespace

BackHandler::BackHandler(QWidget* owner, PageLayer layer, std::function<bool()> back)
    : QObject(owner), layer_(layer), serial_(nextSerial()), back_(std::move(back)) {
  setObjectName(QStringLiteral("BackHandler"));
}

QWidget* BackHandler::owner() const { return static_cast<QWidget*>(parent()); }

QAction* PageKeys::add(QWidget* page, const QList<QKeySequence>& keys, std::function<void()> act) {
  auto* action = new QAction(page);
  action->setShortcuts(keys);
  action->setShortcutContext(Qt::WindowShortcut);
  // With the page as context object, the connection ends when the page is destroyed.
  QObject::connect(action, &QAction::triggered, page, [act = std::move(act)] { act(); });
  page->addAction(action);
  return action;
}

QAction* PageKeys::addBack(QWidget* page) {
  QAction* back = add(page, {QKeySequence(Qt::Key_Escape)}, [page] { goBack(page); });
  back->setObjectName(QStringLiteral("BackKey"));
  return back;
}

bool PageKeys::goBack(QWidget* page) {
  QList<BackHandler*> handlers;
  for (BackHandler* h : page->findChildren<BackHandler*>()) {
    // isVisible() also needs the ancestors shown, so a handler inside a closed panel does not
    // count.
    if (h->owner()->isVisible()) handlers << h;
  }
  std::sort(handlers.begin(), handlers.end(), [](const BackHandler* a, const BackHandler* b) {
    if (a->layer() != b->layer()) return a->layer() > b->layer();
    return a->serial() > b->serial();
  });
  for (const QPointer<BackHandler> h : handlers) {
    if (h && h->goBack()) return true;
  }
  return false;
}

BackHandler* PageKeys::backArrow(QAbstractButton* arrow, PageLayer layer) {
  return new BackHandler(arrow, layer, [arrow] {
    // A hidden or disabled arrow declines, and goBack goes on to the next handler in order.
    if (!arrow->isVisible() || !arrow->isEnabled()) return false;
    arrow->click();
    return true;
  });
}

}  // namespace platform
