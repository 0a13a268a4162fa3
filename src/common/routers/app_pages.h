#pragma once
// The one table of named routes, in its fixed order (a name not in it opens the
// first entry), and the observer of the root navigator.
//
// Pages come from the subsystems above this layer: each plugs its page builder in
// at start-up with setPageBuilder; a route whose page has not been plugged in opens
// a plain page that names it.

#include "platform/route.h"

#include <QList>
#include <QString>

class RouteObservers;

namespace AppRoutes {
inline constexpr QLatin1String application("/application");
inline constexpr QLatin1String classify("/classify");
inline constexpr QLatin1String read("/read");  // the comic reader
inline constexpr QLatin1String signIn("/sign_in");
inline constexpr QLatin1String comment("/comment");
inline constexpr QLatin1String commentInfo("/comment_info");
inline constexpr QLatin1String web("/web");
inline constexpr QLatin1String readBook("/read_book");  // the novel reader
inline constexpr QLatin1String player("/player");
inline constexpr QLatin1String download("/download");
inline constexpr QLatin1String message("/message");
// Built directly by the book cards, not in the table.
inline constexpr QLatin1String details("/details");
}  // namespace AppRoutes

class AppPages {
 public:
  // Made once; each entry's builder asks for the page plugged in under its name.
  static const QList<platform::RoutePage>& routes();
  // Made once; the root navigator's only observer.
  static RouteObservers& observer();

  // Plugs in the page of a route of the table; an empty builder brings the plain page back.
  static void setPageBuilder(const QString& route, platform::PageBuilder builder);
};
