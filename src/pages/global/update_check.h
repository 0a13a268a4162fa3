#pragma once
// Where the shell starts the update check, a few seconds after consent. The
// check itself plugs in here; until then nothing is asked.

class UpdateCheck {
 public:
  static void start();
};
