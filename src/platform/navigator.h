#pragma once
// A stack of pages inside one window: the top page shows, the others wait
// beneath it. Pages are opened by name from a route table (a name not in the
// table opens its first entry) or built directly, and close with a result that
// the pusher can await. A route's binding registers its controllers when the
// route opens; they are closed once its page is gone.
//
// The stack takes the size its parent gives it: no page's size hint reaches the
// window above it, so a long server text inside a page never widens the window.

#include "platform/route.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QStackedLayout;

namespace platform {

class Navigator : public QWidget {
  Q_OBJECT
 public:
  explicit Navigator(QWidget* parent = nullptr);
  ~Navigator() override;

  // The application's root navigator, which code without a page of its own
  // (overlays, orientation, the file picker) reaches. Set by the root view.
  static Navigator* root();
  static void setRoot(Navigator* navigator);
  // The nearest navigator holding `widget`.
  static Navigator* of(const QWidget* widget);

  // The table of named routes; its first entry opens for unknown names.
  void setRoutes(QList<RoutePage> routes);

  // Not owned; told of every push, pop, replacement and removal from now on.
  void addObserver(RouteObserver* observer);
  void removeObserver(RouteObserver* observer);

  RouteResult pushNamed(const QString& name, QVariantMap arguments = {});
  // A route that is not in the table, such as "/details".
  RouteResult push(RoutePage page, QVariantMap arguments = {});
  // Opens the new route in place of the current one, which answers `result`.
  RouteResult pushReplacementNamed(const QString& name, QVariantMap arguments = {}, QVariant result = {});

  // Closes the current route with `result`; false when the stack is empty.
  // The last route may be popped too, leaving the navigator empty.
  bool pop(QVariant result = {});
  // Pops unless the current route is the last one.
  bool maybePop(QVariant result = {});
  bool canPop() const { return stack_.size() > 1; }
  // Closes `route` wherever it stands; it answers an empty value.
  void removeRoute(const Route* route);

  const Route* current() const;
  // The route beneath `route`, or null.
  const Route* previousOf(const Route* route) const;
  // Bottom to top.
  QList<const Route*> routes() const;
  const Route* routeOf(const QWidget* widget) const;

  // Not the pages' hints: the pages fit the stack, not the stack the pages.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, 0}; }
  bool hasHeightForWidth() const override { return false; }

 signals:
  // The current route changed (or the stack became empty).
  void currentChanged();

 private:
  struct Open {
    std::unique_ptr<Route> route;
    RouteResult result;
  };

  const RoutePage* lookup(const QString& name) const;
  std::unique_ptr<Route> open(const RoutePage& page, QVariantMap arguments);
  RouteResult pushOpened(std::unique_ptr<Route> route);
  RouteResult replaceTop(std::unique_ptr<Route> route, QVariant result);
  void showCurrent();
  // Takes the page out of view and lets it go; its scope closes once the page is destroyed.
  void dispose(Open open, QVariant result);
  QList<RouteObserver*> observersNow() const;
  Open takeLast();

  QStackedLayout* layout_;
  QList<RoutePage> table_;
  std::vector<Open> stack_;
  QList<RouteObserver*> observers_;
};

}  // namespace platform
