#pragma once
// The import engine's facade, one per run. Start-up waits for its start once the
// database is open. No engine stands behind it yet: starting does nothing. The
// engine registers its own facade in this one's place.

#include <QCoro/QCoroTask>

class ImportCtrl {
 public:
  virtual ~ImportCtrl() = default;

  // The registered facade; this do-nothing one until the engine registers its own.
  static ImportCtrl& getInstance();

  // Listens to the engine's progress so that the local tables follow it.
  virtual QCoro::Task<> start();
};
