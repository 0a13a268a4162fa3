#pragma once
// The requests to end the process that come as signals (SIGTERM from a log-out
// or `kill`, SIGINT from a terminal's Ctrl+C), heard on the interface thread,
// where the client ends as when its window is closed. A second signal while the
// first is handled ends the process at once, as the signal normally does.

#include <functional>

namespace platform {

class TerminationSignals {
 public:
  // Once per run, on the interface thread, after the application is made.
  static void install(std::function<void()> onRequest);
};

}  // namespace platform
