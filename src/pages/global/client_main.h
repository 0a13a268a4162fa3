#pragma once
// The client's process from its arguments to its exit code: the launch options,
// the one copy per profile, the signals that ask it to end, and the run itself.

#include <functional>

class MyApp;

class ClientMain {
 public:
  // `shown` hears of the root view once start-up has shown it.
  static int run(int argc, char* argv[], std::function<void(MyApp*)> shown = {});
};
