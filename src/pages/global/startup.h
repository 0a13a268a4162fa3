#pragma once
// One run of the client: the two start-up phases in their order, then the root
// view. Shared by the executable and the start-up benchmark, so both measure and
// run the same steps.

#include <QCoro/QCoroTask>

#include <functional>

class MyApp;

class Startup {
 public:
  // Global::init, then GlobalSync::init, then the root view, shown. Throws what
  // a phase throws; the root view is then never made.
  static QCoro::Task<MyApp*> start();

  // Starts the run on the event loop; a failure that escapes start-up is shown
  // and ends the event loop with exit code 1. `shown` hears of the root view.
  static void launch(std::function<void(MyApp*)> shown = {});
};
