#pragma once
// The download worker "DownloadWorker": on its own thread it fetches the files
// of one chapter at a time into the chapter's folder, continuing partly written
// files, retrying failed transfers, reporting progress, and answers every job once.

#include "pages/download/isolate/isolate_main.h"
#include "platform/disk.h"

class DownloadIsolateThread {
 public:
  static constexpr int kAttempts = 3;

  // The worker's entry point (see IsolateMain); it writes through `disk`, which
  // outlives the worker.
  static WorkerEntryPoint downloadWorkerEntrypoint(platform::Disk& disk = platform::Disk::local());
};
