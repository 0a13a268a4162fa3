// orvelle-sample-service: the loopback service for the demo and for manual runs.
//   orvelle-sample-service [--free-ports]
// Prints one line per listener ("api0 http://127.0.0.1:18081/") and runs until
// SIGINT or SIGTERM. The featured books' media are made in the background, so
// that the demo's first chapters open at once.
//   orvelle-sample-service --make-media <folder>
// Makes the media of every book into <folder> and exits: the build does it once
// for the tests, whose services then read them instead of making them each.

#include "sample_service.h"

#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

int main(int argc, char** argv) {
  bool freePorts = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--free-ports") == 0) {
      freePorts = true;
    } else if (std::strcmp(argv[i], "--make-media") == 0 && i + 1 < argc) {
      sample::ServiceOptions options;
      options.mediaCache = argv[i + 1];
      std::filesystem::create_directories(options.mediaCache);
      sample::SampleService service(options);
      service.warmUpMedia(true);
      return 0;
    } else {
      std::fprintf(stderr, "usage: %s [--free-ports | --make-media <folder>]\n", argv[0]);
      return 2;
    }
  }

  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // every listener thread inherits the mask

  sample::SampleService service(freePorts ? sample::ServiceOptions{} : sample::ServiceOptions::defaultPorts());
  std::string error;
  if (!service.start(&error)) {
    std::fprintf(stderr, "orvelle-sample-service: %s\n", error.c_str());
    return 1;
  }
  for (const std::string& name : service.listeners()) std::printf("%s %s\n", name.c_str(), service.root(name).c_str());
  std::fflush(stdout);

  std::thread warmUp([&service] { service.warmUpMedia(); });
  int signal = 0;
  sigwait(&stopSignals, &signal);
  service.stop();
  warmUp.join();
  return 0;
}
