#pragma once
// Plugs "/message" in at start-up.

class MessagePlugins {
 public:
  static void install();
};
