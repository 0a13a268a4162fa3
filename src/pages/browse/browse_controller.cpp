/*
 * Reads the address and title from the route's arguments; a missing key gives an empty string.
 */
#include "pages/browse/browse_controller.h"

void BrowseController::onInit(const QVariantMap& arguments) {
  url_ = arguments.value(QStringLiteral("url")).toString();
  title_ = arguments.value(QStringLiteral("title")).toString();
}
