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
  // a phase throws; the root view is then never made. A database that another
  // program keeps locked is waited for with a loading face, and asked about.
  static QCoro::Task<MyApp*> start();

  // Starts the run on the event loop. `shown` hears of the root view. A failure
  // that escapes start-up is shown, and `ended` hears the exit code, 1; a start
  // the user quits ends with 0. By default `ended` ends the event loop.
  static void launch(std::function<void(MyApp*)> shown = {}, std::function<void(int code)> ended = {});
};
