/*
 * Holds the route table and the page builders that are plugged into it at run time. The table
 * fixes the route names and their bindings once, on first use; the builders live in a separate
 * hash that setPageBuilder() changes and each route's builder consults on opening. A route without
 * a plugged builder shows the placeholder page.
 */
#include "common/routers/app_pages.h"

#include "common/routers/app_bindings.h"
#include "common/routers/route_observers.h"
#include "common/routers/route_placeholder_page.h"
#include "platform/logger.h"

#include <QHash>

namespace {

QHash<QString, platform::PageBuilder>& pluggedPages() {
  static QHash<QString, platform::PageBuilder> pages;
  return pages;
}

platform::RoutePage entry(const QString& name, std::shared_ptr<platform::Binding> binding = nullptr) {
  // The slot is read when the route opens, so pages plugged in after the table was made count.
  auto builder = [name](const platform::Route& route) -> QWidget* {
    // value() returns a copy, kept alive by the reference, so the builder stays valid even if its
    // entry is replaced while it runs.
    const platform::PageBuilder& plugged = pluggedPages().value(name);
    if (plugged) return plugged(route);
    return new RoutePlaceholderPage(route);
  };
  return platform::RoutePage{name, builder, std::move(binding)};
}

}  // namespace

const QList<platform::RoutePage>& AppPages::routes() {
  static const QList<platform::RoutePage> table = {
      entry(AppRoutes::application, std::make_shared<ApplicationBinding>()),
      entry(AppRoutes::classify, std::make_shared<ClassifyBinding>()),
      entry(AppRoutes::read, std::make_shared<ReadBinding>()),
      entry(AppRoutes::signIn, std::make_shared<LoginBinding>()),
      entry(AppRoutes::comment),
      entry(AppRoutes::commentInfo),
      entry(AppRoutes::web, std::make_shared<BrowseBinding>()),
      entry(AppRoutes::readBook, std::make_shared<ReadBookBinding>()),
      entry(AppRoutes::player),
      entry(AppRoutes::download, std::make_shared<DownloadBinding>()),
      entry(AppRoutes::message, std::make_shared<MessageBinding>()),
  };
  return table;
}

RouteObservers& AppPages::observer() {
  static RouteObservers observer;
  return observer;
}

// Plugging in a second builder for a route replaces the first, and an empty one brings the
// placeholder back. A name that is not in the table is logged and dropped, since no entry would
// ever look it up.
void AppPages::setPageBuilder(const QString& route, platform::PageBuilder builder) {
  const auto& table = routes();
  const bool known = std::any_of(table.begin(), table.end(), [&](const auto& page) { return page.name == route; });
  if (!known) {
    logger().error(QStringLiteral("no route %1 in the table: its page is not plugged in").arg(route));
    return;
  }
  if (builder) {
    pluggedPages().insert(route, std::move(builder));
  } else {
    pluggedPages().remove(route);
  }
}
