#pragma once
// The plain page a route opens until its own page is plugged in: it names the route.

#include <QWidget>

namespace platform {
class Route;
}

class RoutePlaceholderPage : public QWidget {
 public:
  explicit RoutePlaceholderPage(const platform::Route& route, QWidget* parent = nullptr);
};
