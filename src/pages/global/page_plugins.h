#pragma once
// Plugs the pages built so far into the route table and registers the
// controllers of their bindings. Each subsystem adds its own here.

class PagePlugins {
 public:
  // Once per run; later calls do nothing.
  static void install();
};
