/*
 * Records where the visible widgets of a page lie on a first visit and later checks that they lie
 * there again. The constructor polls layoutOf until two readings in a row agree and keeps that
 * one; cameBack polls differences, which takes a new reading and compares it by key. Keys are
 * paths built from class, name and sibling index, not pointers, so a page rebuilt with the same
 * structure still matches.
 */
#include "support/flow/first_visit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QStringList>
#include <QWidget>
#include <algorithm>

namespace flow {

namespace {

// "Class[name]#k": the k-th child of that class and name among its siblings.
QString segmentOf(const QWidget* widget) {
  const QString kind = QString::fromLatin1(widget->metaObject()->className());
  // Only earlier siblings of the same class and name count: after a QPushButton and one unnamed
  // QLabel, a second unnamed QLabel gets #1.
  int k = 0;
  if (const QObject* parent = widget->parent()) {
    for (const QObject* sibling : parent->children()) {
      if (sibling == widget) break;
      if (sibling->isWidgetType() && sibling->metaObject() == widget->metaObject() &&
          sibling->objectName() == widget->objectName())
        ++k;
    }
  }
  const QString name = widget->objectName().isEmpty() ? QString() : u'[' + widget->objectName() + u']';
  return QStringLiteral("%1%2#%3").arg(kind, name).arg(k);
}

QString describe(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

FirstVisit::FirstVisit(Person& me, QWidget* page, QString name, QList<QWidget*> except)
    : me_(me), page_(page), name_(std::move(name)) {
  for (QWidget* w : except) except_ << w;
  // Held once the layouts asked for so far have run and left every part in place.
  QMap<QString, QRect> last;
  const ::testing::AssertionResult settled = me_.waitUntil(
      [&] {
        // Delivers waiting layout requests first, so that the reading shows their outcome.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QMap<QString, QRect> now = layoutOf(page_, except_);
        // The first turn cannot pass, as last is still empty; at least two equal readings are
        // needed.
        const bool same = !now.isEmpty() && now == last;
        last = std::move(now);
        return same;
      },
      name_ + QStringLiteral(" laid out"));
  EXPECT_TRUE(settled);
  first_ = last;
  me_.shot(name_);
}

QMap<QString, QRect> FirstVisit::layoutOf(QWidget* page, const QList<QPointer<QWidget>>& except) {
  QMap<QString, QRect> places;
  if (!page) return places;
  QHash<const QWidget*, QString> paths;
  paths.insert(page, QString());
  // Parents come before their children in this order: each path extends its parent's.
  const QList<QWidget*> all = page->findChildren<QWidget*>();
  QList<QWidget*> pending = all;
  while (!pending.isEmpty()) {
    QList<QWidget*> later;
    for (QWidget* w : std::as_const(pending)) {
      const auto parent = paths.constFind(w->parentWidget());
      if (parent == paths.constEnd()) {
        later << w;
        continue;
      }
      paths.insert(w, *parent + u'/' + segmentOf(w));
    }
    // A pass that placed nothing would repeat forever, so widgets whose parent has no path are
    // dropped.
    if (later.size() == pending.size()) break;
    pending = later;
  }
  for (QWidget* w : all) {
    // Visibility is judged relative to the page, so a hidden page still yields its parts; cameBack
    // asks for the page's own visibility separately.
    if (!w->isVisibleTo(page) || !paths.contains(w)) continue;
    const bool left = std::any_of(except.begin(), except.end(),
                                  [w](const QPointer<QWidget>& e) { return e && (e == w || e->isAncestorOf(w)); });
    if (left) continue;
    // Positions are relative to the page, so moving the window changes nothing.
    places.insert(paths.value(w), QRect(w->mapTo(page, QPoint(0, 0)), w->size()));
  }
  return places;
}

// Walks the parts of the first visit; an empty text means each one is present with its old place
// and size.
QString FirstVisit::differences() const {
  const QMap<QString, QRect> now = layoutOf(page_, except_);
  QStringList lines;
  for (auto it = first_.constBegin(); it != first_.constEnd(); ++it) {
    const auto seen = now.constFind(it.key());
    if (seen == now.constEnd()) {
      lines << QStringLiteral("gone: %1 (was %2)").arg(it.key(), describe(it.value()));
    } else if (*seen != it.value()) {
      lines << QStringLiteral("moved: %1 %2 -> %3").arg(it.key(), describe(it.value()), describe(*seen));
    }
  }
  return lines.join(u'\n');
}

::testing::AssertionResult FirstVisit::cameBack() {
  if (!page_) return ::testing::AssertionFailure() << name_.toStdString() << ": the page has gone";
  ::testing::AssertionResult back =
      me_.waitUntil([this] { return page_ && page_->isVisible() && differences().isEmpty(); },
                    name_ + QStringLiteral(" laid out as on its first visit"));
  me_.shot(name_ + QStringLiteral("-back"));
  // Taken anew after the wait, so the message shows the final state.
  if (!back) back << "\n" << differences().toStdString();
  return back;
}

}  // namespace flow
