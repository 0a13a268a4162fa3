#pragma once
// The fonts of the first frame made ready while start-up waits for its files and
// the network, rather than when the first label is measured: the font database
// is filled on a pool thread, and the interface thread opens its text faces (the
// text font and its CJK fallback, plain and bold) the first time its event loop
// waits.

namespace platform {

class FontWarmUp {
 public:
  // Once per process; needs the application object. A font lookup on the
  // interface thread meanwhile waits for a filling still running.
  static void start();
};

}  // namespace platform
