#pragma once
// The import worker "ImportWorker": on its own thread it imports one chapter at
// a time with the importer of its file's kind and answers every job once. Jobs
// check for cancel and stop messages between files, pages and copy chunks.

#include "pages/download/isolate/isolate_main.h"
#include "platform/disk.h"

class ImportIsolateThread {
 public:
  // The worker's entry point (see IsolateMain); it writes through `disk`, which
  // outlives the worker.
  static WorkerEntryPoint importWorkerEntrypoint(platform::Disk& disk);
};
