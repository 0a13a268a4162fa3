#pragma once
// Where the shell starts the update check, a few seconds after consent; it
// runs on by itself and nobody waits for it.

class UpdateCheck {
 public:
  static void start();
};
