#pragma once
// The download worker "DownloadWorker": on its own thread it fetches the files
// of one chapter at a time into the chapter's folder, continuing partly written
// files, retrying failed transfers, reporting progress, and answers every job once.

#include "pages/download/isolate/isolate_main.h"

class DownloadIsolateThread {
 public:
  static constexpr int kAttempts = 3;

  // The worker's entry point (see IsolateMain).
  static std::unique_ptr<QObject> downloadWorkerEntrypoint(SendPort host, SendPort errors);
};
