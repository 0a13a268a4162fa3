#pragma once
// A whole client run against the sample service in a test: the roots of the
// service for the client, and the end of the run once the test is done.

#include "common/utils/tools/receive_sharing.h"
#include "common/values/launch_options.h"
#include "data/net/http_util.h"
#include "pages/global/my_app.h"
#include "platform/services.h"
#include "sample_service.h"
#include "support/settle_requests.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

namespace testing_support {

// The client talks to `service` (started) from now on.
inline void useSampleService(const sample::SampleService& service) {
  const auto q = [](const std::string& text) { return QString::fromStdString(text); };
  LaunchOptions options;
  for (const std::string& root : service.apiRoots()) options.apiRoots << q(root);
  for (const std::string& root : service.backupRoots()) options.backupRoots << q(root);
  options.staticRoot = q(service.root("static"));
  options.webRoot = q(service.root("web"));
  options.probeUrl = q(service.root("probe"));
  LaunchOptions::setCurrent(options);
}

// Closes the root view and every service, then the sample service. Requests must have settled.
inline void endClientRun(MyApp*& app, sample::SampleService& service) {
  delete app;
  app = nullptr;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  platform::Services::reset();
  // A debounced refresh may have fired while the root view went away.
  settleRequests();
  ReceiveSharing::reset();
  HttpUtil::instance().client().manager()->clearConnectionCache();
  QCoreApplication::processEvents();
  // A timer of the run (the exposure reports) may have sent something in those
  // events; the settling ends only with nothing in flight, so that no request
  // outlives the case, nor its coroutine the process.
  settleRequests();
  service.stop();
}

}  // namespace testing_support
