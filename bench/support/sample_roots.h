#pragma once
// The client's roots pointed at a running sample service on loopback.

#include "common/values/launch_options.h"
#include "sample_service.h"

#include <string>

namespace bench_support {

inline LaunchOptions launchOptionsFor(const sample::SampleService& service) {
  LaunchOptions options;
  for (const std::string& root : service.apiRoots()) options.apiRoots << QString::fromStdString(root);
  options.staticRoot = QString::fromStdString(service.root("static"));
  options.webRoot = QString::fromStdString(service.root("web"));
  options.probeUrl = QString::fromStdString(service.root("probe"));
  return options;
}

}  // namespace bench_support
