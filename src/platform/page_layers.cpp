#include "platform/page_layers.h"

#include <QWidget>

#include <algorithm>

#include "platform/widget_watch.h"

namespace platform {

PageLayers::PageLayers(QWidget* page) : QObject(page) {
  setObjectName(QStringLiteral("PageLayers"));
  // A child added later (a face, a sheet made on demand) lands on top of every
  // other: put it back in its layer at once, before anything paints.
  WidgetWatch::follow(page, this, WidgetWatch::Change::childAdded, [this](WidgetWatch::Change, QObject* child) {
    if (!child->isWidgetType()) return;
    watchStacking(static_cast<QWidget*>(child));
    restack();
  });
  for (QObject* o : page->children()) {
    if (o->isWidgetType()) watchStacking(static_cast<QWidget*>(o));
  }
}

void PageLayers::watchStacking(QWidget* child) {
  // Qt raises a child of its own accord (a stacked layout raises the page it
  // shows): the child goes back into its layer.
  WidgetWatch::follow(child, this, WidgetWatch::Change::restacked, [this, child](WidgetWatch::Change, QObject*) {
    if (child->parent() == parent()) restack();
  });
}

PageLayers* PageLayers::of(QWidget* page) {
  if (!page) return nullptr;
  if (auto* layers = page->findChild<PageLayers*>(QString(), Qt::FindDirectChildrenOnly)) return layers;
  return new PageLayers(page);
}

void PageLayers::place(QWidget* child, PageLayer layer) {
  Q_ASSERT(child && child->parentWidget());
  if (!child || !child->parentWidget()) return;
  of(child->parentWidget())->put(child, layer);
}

QWidget* PageLayers::page() const { return static_cast<QWidget*>(parent()); }

const PageLayers::Entry* PageLayers::entryOf(const QWidget* child) const {
  for (const Entry& e : entries_) {
    if (e.child == child) return &e;
  }
  return nullptr;
}

PageLayer PageLayers::layerOf(const QWidget* child) const {
  const Entry* e = entryOf(child);
  return e ? e->layer : PageLayer::content;
}

QList<QWidget*> PageLayers::stacking() const {
  QList<QWidget*> out;
  for (QObject* o : page()->children()) {
    if (o->isWidgetType()) out.append(static_cast<QWidget*>(o));
  }
  return out;
}

void PageLayers::put(QWidget* child, PageLayer layer) {
  entries_.removeIf([child](const Entry& e) { return e.child.isNull() || e.child == child; });
  entries_.append({child, layer, ++placements_});
  restack();
}

void PageLayers::restack() {
  if (restacking_) return;
  restacking_ = true;
  entries_.removeIf([this](const Entry& e) { return e.child.isNull() || e.child->parentWidget() != page(); });
  // The wanted order: by layer, then children never placed in the order they
  // stand now, placed ones in the order they were placed.
  const QList<QWidget*> now = stacking();
  struct Rank {
    QWidget* child;
    int layer;
    quint64 order;
  };
  std::vector<Rank> wanted;
  wanted.reserve(now.size());
  for (int i = 0; i < now.size(); ++i) {
    const Entry* e = entryOf(now[i]);
    wanted.push_back({now[i], int(e ? e->layer : PageLayer::content), e ? e->placed : 0});
  }
  std::stable_sort(wanted.begin(), wanted.end(), [](const Rank& a, const Rank& b) {
    return a.layer != b.layer ? a.layer < b.layer : a.order < b.order;
  });
  // Raising each child in the wanted order leaves exactly that order; the ones
  // already in place at the bottom need not move.
  int first = 0;
  while (first < int(wanted.size()) && wanted[first].child == now[first]) ++first;
  for (int i = first; i < int(wanted.size()); ++i) wanted[i].child->raise();
  restacking_ = false;
}

}  // namespace platform
