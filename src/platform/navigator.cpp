/*
 * Keeps routes on a stack and their page widgets in a stacked layout, with the layout's current
 * widget following the top of the stack. Opening builds the route completely (scope, binding,
 * page) before the stack is touched, then shows it, tells the observers and emits currentChanged.
 * Closing runs the other way: the route leaves the stack first, the page beneath shows, observers
 * and signal follow, and only then does dispose let go of the page and answer the pusher.
 * Observers and slots therefore see the stack as it is after the change, while the route that left
 * is still alive.
 */
#include "platform/navigator.h"

#include "platform/page_keys.h"
#include "platform/screen_adaptation.h"

#include <QDebug>
#include <QStackedLayout>

#include <algorithm>

namespace platform {
namespace {

// Held weakly, so root() answers null once the root navigator is destroyed, without anyone having
// to call setRoot(nullptr).
QPointer<Navigator>& rootNavigator() {
  static QPointer<Navigator> navigator;
  return navigator;
}

}  // namespace

Navigator::Navigator(QWidget* parent) : QWidget(parent), layout_(new QStackedLayout(this)) {
  setObjectName(QStringLiteral("Navigator"));
  layout_->setContentsMargins(0, 0, 0, 0);
}

Navigator::~Navigator() {
  // Pages go first, newest first, while their routes and controllers still exist;
  // pending pushers hear an empty answer. Observers hear nothing: nothing shows any more.
  while (!stack_.empty()) {
    // Taken off the stack before its page is deleted, so code run by that deletion no longer finds
    // this route as current; the local keeps it alive until its scope is closed.
    Open top = takeLast();
    delete top.route->page_.data();
    Services::closeScope(top.route->scope());
    top.result.complete({});
  }
}

Navigator* Navigator::root() { return rootNavigator().data(); }

void Navigator::setRoot(Navigator* navigator) { rootNavigator() = navigator; }

// The search starts at the parent, so a navigator asked about itself gets the one around it, or
// null.
Navigator* Navigator::of(const QWidget* widget) {
  for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (auto* navigator = qobject_cast<Navigator*>(w)) return navigator;
  }
  return nullptr;
}

void Navigator::setRoutes(QList<RoutePage> routes) { table_ = std::move(routes); }

void Navigator::addObserver(RouteObserver* observer) {
  if (observer && !observers_.contains(observer)) observers_.append(observer);
}

void Navigator::removeObserver(RouteObserver* observer) { observers_.removeAll(observer); }

// The pointer leads into table_ and holds only until the table changes, which is why callers copy
// the entry before running its builder.
const RoutePage* Navigator::lookup(const QString& name) const {
  for (const RoutePage& page : table_) {
    if (page.name == name) return &page;
  }
  if (table_.isEmpty()) return nullptr;
  qWarning().noquote() << "route" << name << "is not in the table: opening" << table_.first().name;
  return &table_.first();
}

// The binding runs before the page builder, so the controllers are registered by the time the page
// is built. If either throws, the scope is closed and the exception passes on with the stack
// unchanged. A builder that is missing or returns null yields a blank widget, so an opened route
// starts with a page.
std::unique_ptr<Route> Navigator::open(const RoutePage& page, QVariantMap arguments) {
  auto route = std::make_unique<Route>(page.name, std::move(arguments), Services::newScope());
  QWidget* widget = nullptr;
  try {
    if (page.binding) page.binding->dependencies(route->scope());
    if (page.page) widget = page.page(*route);
  } catch (...) {
    Services::closeScope(route->scope());
    throw;
  }
  if (!widget) widget = new QWidget;
  // Escape is the back of whatever lies on top of the page.
  PageKeys::addBack(widget);
  route->page_ = widget;
  layout_->addWidget(widget);
  return route;
}

RouteResult Navigator::pushNamed(const QString& name, QVariantMap arguments) {
  const RoutePage* page = lookup(name);
  if (!page) {
    qWarning().noquote() << "no route table: cannot open" << name;
    RouteResult nothing;
    nothing.complete({});
    return nothing;
  }
  // A copy: a builder may change the table (a page plugged in late).
  const RoutePage entry = *page;
  return pushOpened(open(entry, std::move(arguments)));
}

RouteResult Navigator::push(RoutePage page, QVariantMap arguments) {
  return pushOpened(open(page, std::move(arguments)));
}

RouteResult Navigator::pushReplacementNamed(const QString& name, QVariantMap arguments, QVariant result) {
  const RoutePage* page = lookup(name);
  if (!page) {
    qWarning().noquote() << "no route table: cannot open" << name;
    RouteResult nothing;
    nothing.complete({});
    return nothing;
  }
  const RoutePage entry = *page;
  return replaceTop(open(entry, std::move(arguments)), std::move(result));
}

// The route beneath is read before the push, and is null for the first route.
RouteResult Navigator::pushOpened(std::unique_ptr<Route> route) {
  const Route* previous = current();
  Route& pushed = *route;
  stack_.push_back(Open{std::move(route), RouteResult()});
  // Copied before the observers run: one of them may open or close a route, after which back()
  // would be another entry.
  const RouteResult result = stack_.back().result;
  showCurrent();
  for (RouteObserver* observer : observersNow()) observer->didPush(pushed, previous);
  emit currentChanged();
  return result;
}

// Observers get one didReplace rather than a pop and a push. On an empty stack there is nothing to
// answer, so this becomes a plain push and `result` is dropped.
RouteResult Navigator::replaceTop(std::unique_ptr<Route> route, QVariant result) {
  if (stack_.empty()) return pushOpened(std::move(route));
  // Held here until dispose, so that didReplace can be given the old route as well as the new one.
  Open old = takeLast();
  Route& replacement = *route;
  stack_.push_back(Open{std::move(route), RouteResult()});
  const RouteResult answer = stack_.back().result;
  showCurrent();
  for (RouteObserver* observer : observersNow()) observer->didReplace(replacement, *old.route);
  emit currentChanged();
  dispose(std::move(old), std::move(result));
  return answer;
}

bool Navigator::pop(QVariant result) {
  if (stack_.empty()) return false;
  Open top = takeLast();
  showCurrent();
  // The second argument is the route now uncovered, or null when the last one was popped.
  for (RouteObserver* observer : observersNow()) observer->didPop(*top.route, current());
  emit currentChanged();
  dispose(std::move(top), std::move(result));
  return true;
}

bool Navigator::maybePop(QVariant result) { return canPop() && pop(std::move(result)); }

// Does nothing for a route that is not on the stack. Removing B from A, B, C gives at = 1 and
// leaves A, C; the observers hear A as the previous route, and currentChanged stays silent because
// C was and is on top.
void Navigator::removeRoute(const Route* route) {
  const auto it = std::find_if(stack_.begin(), stack_.end(), [route](const Open& o) { return o.route.get() == route; });
  if (it == stack_.end()) return;
  const bool wasCurrent = it + 1 == stack_.end();
  // The position is kept as an index because erase invalidates the iterator.
  const auto at = it - stack_.begin();
  Open removed = std::move(*it);
  stack_.erase(it);
  const Route* previous = at > 0 ? stack_[at - 1].route.get() : nullptr;
  showCurrent();
  for (RouteObserver* observer : observersNow()) observer->didRemove(*removed.route, previous);
  if (wasCurrent) emit currentChanged();
  dispose(std::move(removed), {});
}

QSize Navigator::sizeHint() const { return ScreenAdaptation::kDesignSize; }

const Route* Navigator::current() const { return stack_.empty() ? nullptr : stack_.back().route.get(); }

// Starts at 1 because the bottom route has nothing beneath it; that route and an unknown one both
// give null.
const Route* Navigator::previousOf(const Route* route) const {
  for (size_t i = 1; i < stack_.size(); ++i) {
    if (stack_[i].route.get() == route) return stack_[i - 1].route.get();
  }
  return nullptr;
}

QList<const Route*> Navigator::routes() const {
  QList<const Route*> list;
  for (const Open& open : stack_) list.append(open.route.get());
  return list;
}

// Climbs from the widget towards this navigator, so a page and anything nested in it, even inside
// an inner navigator, lead to the page's route here.
const Route* Navigator::routeOf(const QWidget* widget) const {
  for (const QWidget* w = widget; w && w != this; w = w->parentWidget()) {
    for (const Open& open : stack_) {
      if (open.route->page_ == w) return open.route.get();
    }
  }
  return nullptr;
}

void Navigator::showCurrent() {
  // With the stack empty the last page stays current in the layout until dispose hides it.
  if (stack_.empty()) return;
  QWidget* page = stack_.back().route->page_;
  if (page && layout_->currentWidget() != page) layout_->setCurrentWidget(page);
}

void Navigator::dispose(Open open, QVariant result) {
  // Shared so that the handler below can keep the route alive until the page is destroyed.
  std::shared_ptr<Route> route(std::move(open.route));
  if (QWidget* page = route->page_) {
    // Removing a widget from a layout neither hides nor reparents it, hence the explicit hide. The
    // page remains a child of the navigator, so if the navigator is destroyed before the deferred
    // deletion, the page goes with it and its scope still closes.
    layout_->removeWidget(page);
    page->hide();
    // The route outlives its page, whose closing code may still read it; the
    // controllers go with the page. Deferred: the page may be what called pop.
    connect(page, &QObject::destroyed, [route] { Services::closeScope(route->scope()); });
    page->deleteLater();
  } else {
    Services::closeScope(route->scope());
  }
  // Answered last, when the page is out of view and the stack has settled; the page itself may
  // still await its deferred deletion.
  open.result.complete(std::move(result));
}

// Returns a copy, so an observer may add or remove observers during a round without disturbing the
// loop.
QList<RouteObserver*> Navigator::observersNow() const { return observers_; }

// The stack must not be empty; callers check first.
Navigator::Open Navigator::takeLast() {
  Open top = std::move(stack_.back());
  stack_.pop_back();
  return top;
}

}  // namespace platform
