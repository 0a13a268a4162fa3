#pragma once
// A sample service on loopback for the whole run, and the client's roots pointed at one.

#include "common/values/launch_options.h"
#include "sample_service.h"

#include <cstdlib>
#include <string>

namespace bench_support {

// Started on first use, on free ports; kept until the program ends.
inline sample::SampleService& sharedSampleService() {
  static sample::SampleService* s = [] {
    auto* made = new sample::SampleService;
    if (!made->start()) std::abort();
    return made;
  }();
  return *s;
}

inline LaunchOptions launchOptionsFor(const sample::SampleService& service) {
  LaunchOptions options;
  for (const std::string& root : service.apiRoots()) options.apiRoots << QString::fromStdString(root);
  options.staticRoot = QString::fromStdString(service.root("static"));
  options.webRoot = QString::fromStdString(service.root("web"));
  options.probeUrl = QString::fromStdString(service.root("probe"));
  return options;
}

}  // namespace bench_support
