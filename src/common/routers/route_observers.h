#pragma once
// Switches the system bars, the screen orientation and the mini player around
// the readers and the player as routes open and close.

#include "platform/route.h"

#include <QString>

class RouteObservers : public platform::RouteObserver {
 public:
  // The name the rules go by: the route's own, "--" for none or an unnamed one.
  static QString nameOf(const platform::Route* route);

  void didPush(const platform::Route& route, const platform::Route* previous) override;
  // Goes by the route that shows again.
  void didPop(const platform::Route& route, const platform::Route* previous) override;
  // Replacing and removing switch nothing.
};
