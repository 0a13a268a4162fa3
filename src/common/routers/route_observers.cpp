/*
 * Turns each push and pop into switches of the system bars, the orientation and the overlay.
 * Pushing a page that is neither a reader nor the player switches nothing, so a page laid over a
 * reader inherits its settings, and popping back to that reader does not bring the bars or the
 * overlay back.
 */
#include "common/routers/route_observers.h"

#include "common/routers/app_pages.h"
#include "common/utils/tools/overlay_manager.h"
#include "common/utils/tools/screen_orientation.h"
#include "common/utils/tools/system_status_utils.h"

namespace {

bool isReader(const QString& name) { return name == AppRoutes::readBook || name == AppRoutes::read; }

}  // namespace

QString RouteObservers::nameOf(const platform::Route* route) {
  if (!route || route->name().isEmpty()) return QStringLiteral("--");
  return route->name();
}

void RouteObservers::didPush(const platform::Route& route, const platform::Route* previous) {
  Q_UNUSED(previous)
  const QString name = nameOf(&route);
  if (isReader(name)) SystemStatusUtils::hide();
  if (name == AppRoutes::read) ScreenOrientation::restore();
  if (isReader(name) || name == AppRoutes::player) OverlayManager::hide();
}

void RouteObservers::didPop(const platform::Route& route, const platform::Route* previous) {
  Q_UNUSED(route)
  const QString name = nameOf(previous);
  // With no route beneath, the name is "--", which matches neither reader nor player, so all three
  // are switched back.
  if (!isReader(name)) SystemStatusUtils::showAll();
  if (name != AppRoutes::read) ScreenOrientation::rotate(ScreenOrientation::portrait);
  if (!isReader(name) && name != AppRoutes::player) OverlayManager::show();
}
