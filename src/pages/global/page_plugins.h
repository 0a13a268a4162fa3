#pragma once
// Plugs the pages built so far into the route table and registers the
// controllers of their bindings. Each subsystem adds its own here.

#include "pages/login/login_controller.h"

class PagePlugins {
 public:
  // Once per run; later calls do nothing.
  static void install();
  // What a sign-in catches up on: the shell's message pull and the shelf's ids, each
  // looked up when it fires, and skipped when the client has none.
  static LoginController::CatchUps signInCatchUps();
};
