#pragma once
// The first phase of start-up: the long-lived services of the run, each made and
// started before the next, so that each finds by type the ones it builds on.

#include <QCoro/QCoroTask>

class Translation;

class Global {
 public:
  // The translation tables of the run, set by init.
  static Translation* translation;

  // Runs once per process, before the root view exists. Catches nothing: a
  // service that cannot start ends start-up.
  static QCoro::Task<> init();
};
