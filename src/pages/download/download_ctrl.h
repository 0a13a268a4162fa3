#pragma once
// The download engine's facade, one per run. Start-up starts it once the database
// is open, without waiting for it. No engine stands behind it yet: starting queues
// nothing. The engine registers its own facade in this one's place.

#include <QCoro/QCoroTask>

class DownloadCtrl {
 public:
  virtual ~DownloadCtrl() = default;

  // The registered facade; this do-nothing one until the engine registers its own.
  static DownloadCtrl& getInstance();

  // Listens to the engine's progress and queues again the chapters left unfinished.
  virtual QCoro::Task<> start();
};
