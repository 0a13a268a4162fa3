#pragma once
// The sample service on free loopback ports, a failover manager over its roots,
// the error events that reach the bus, and time shortened through the clock.

#include "common/utils/net/domain_failover_manager.h"
#include "common/values/launch_options.h"
#include "data/net/error_event.h"
#include "data/net/http_failure.h"
#include "data/net/http_util.h"
#include "platform/clock.h"
#include "platform/event_bus.h"
#include "sample_service.h"
#include "support/async.h"
#include "support/qt_text.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QString>

#include <optional>
#include <ostream>
#include <vector>

// Readable texts in failure messages.

namespace net_testing {

// 8 virtual ms per real ms for the client's debounces and windows. The guards
// against a silent peer (connect and receive time-outs) stay real unless a case
// of those time-outs sets the same scale for them with setPeerScale(kScale): then
// the 7 s connect time-out fires after 875 ms, the 5 s receive time-out after
// 625 ms. Fault delays of the service are real ms.
inline constexpr double kScale = 8;
inline int realMs(int virtualMs) { return static_cast<int>(virtualMs / kScale); }

using testing_support::q;

// The answer of a call, or the failure it threw. Waiting on a task that throws
// would never return, so the failure is caught inside a coroutine first.
template <typename T>
struct Caught {
  std::optional<T> value;
  std::optional<HttpFailure> failure;
};

template <typename T>
QCoro::Task<Caught<T>> caught(QCoro::Task<T> task) {
  Caught<T> outcome;
  try {
    // Awaited on a line of its own: GCC 12 destroys a co_await result inside a braced initialiser twice.
    outcome.value.emplace(co_await std::move(task));
  } catch (const HttpFailure& failure) {
    outcome.failure.emplace(failure);
  }
  co_return outcome;
}

struct RequestOutcome {
  std::optional<ResponseInfo> info;
  std::optional<HttpFailure> failure;
};

inline RequestOutcome run(QCoro::Task<ResponseInfo>&& task) {
  Caught<ResponseInfo> outcome = testing_support::await(caught(std::move(task)));
  return {std::move(outcome.value), std::move(outcome.failure)};
}

class NetTest : public ::testing::Test {
 public:
  QString root(const std::string& listener) const { return q(service.root(listener)); }

 protected:
  // Roots of the service: API roots api0..api2, backup roots, static, web, probe.
  LaunchOptions optionsOfService(int apiRoots = 3) const {
    LaunchOptions o;
    for (int i = 0; i < apiRoots; ++i) o.apiRoots << root("api" + std::to_string(i));
    for (const std::string& r : service.backupRoots()) o.backupRoots << q(r);
    o.staticRoot = root("static");
    o.webRoot = root("web");
    o.probeUrl = root("probe");
    return o;
  }

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(service.start(&error)) << error;
    platform::Clock::setScale(kScale);
    BUS().on<ErrorEvent>(&context, [this](const ErrorEvent& event) { events.push_back(event); });
  }

  void TearDown() override {
    delete manager;
    manager = nullptr;
    // Idle keep-alive connections would hold the service's workers until they time out.
    HttpUtil::instance().client().manager()->clearConnectionCache();
    QCoreApplication::processEvents();
    service.stop();
  }

  // A manager over the service's roots, registered as the one the client asks.
  DomainFailoverManager* startManager(const LaunchOptions& options, StorageService* storage = nullptr) {
    delete manager;
    manager = new DomainFailoverManager(options);
    testing_support::await(manager->init(storage));
    return manager;
  }
  DomainFailoverManager* startManager() { return startManager(optionsOfService()); }

  // Error events are delivered after the firing step; let them arrive.
  void deliverEvents() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  // The bound only ends a hung test; a loaded machine may need seconds for a switch.
  bool waitUntilIdle(int realMs = 60'000) {
    return testing_support::spinUntil([this] { return !manager->busy(); }, realMs);
  }

  sample::SampleService service;
  DomainFailoverManager* manager = nullptr;
  QObject context;
  std::vector<ErrorEvent> events;
};

}  // namespace net_testing
