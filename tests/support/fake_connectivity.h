#pragma once
// Connectivity and device description that a test sets, in place of the machine's.

#include "platform/connectivity.h"
#include "platform/device_info.h"

#include <QCoro/QCoroSignal>

#include <memory>
#include <optional>

namespace testing_support {

class FakeConnectivity final : public platform::Connectivity {
  Q_OBJECT

 public:
  // What checks answer; none makes them fail as a platform without a backend.
  std::optional<platform::ConnectivityResults> answer =
      platform::ConnectivityResults{platform::ConnectivityResult::wifi};
  // Held checks answer only at release(), with the answer of that moment.
  bool hold = false;
  int checks = 0;

  QCoro::Task<platform::ConnectivityResults> checkConnectivity() override {
    ++checks;
    if (hold) co_await qCoro(this, &FakeConnectivity::released);
    if (!answer) throw platform::ConnectivityError("no backend");
    platform::ConnectivityResults answered = *answer;  // co_return of a member would move from it
    co_return answered;
  }

  void release() { emit released(); }

  // The platform reports a change: later checks answer it too.
  void change(const platform::ConnectivityResults& results) {
    answer = results;
    emit connectivityChanged(results);
  }

 signals:
  void released();
};

class FakeDeviceInfo final : public platform::DeviceInfo {
 public:
  platform::DeviceDescription description{QStringLiteral("Windows 10 Pro"), QStringLiteral("machine-0001"), 3};
  bool fail = false;
  int calls = 0;

  QCoro::Task<platform::DeviceDescription> describe() override {
    ++calls;
    if (fail) throw platform::DeviceInfoError("registry unreadable");
    platform::DeviceDescription answered = description;  // co_return of a member would move from it
    co_return answered;
  }
};

// Installs fakes of both for the scope and restores the system's afterwards.
// Make it before the services that watch connectivity, so that they hear the fake.
class ScopedFakeMachine {
 public:
  ScopedFakeMachine() {
    auto connectivity = std::make_unique<FakeConnectivity>();
    auto device = std::make_unique<FakeDeviceInfo>();
    connectivity_ = connectivity.get();
    device_ = device.get();
    platform::Connectivity::install(std::move(connectivity));
    platform::DeviceInfo::install(std::move(device));
  }
  ~ScopedFakeMachine() {
    platform::Connectivity::install(nullptr);
    platform::DeviceInfo::install(nullptr);
  }
  ScopedFakeMachine(const ScopedFakeMachine&) = delete;
  ScopedFakeMachine& operator=(const ScopedFakeMachine&) = delete;

  FakeConnectivity& connectivity() const { return *connectivity_; }
  FakeDeviceInfo& device() const { return *device_; }

 private:
  FakeConnectivity* connectivity_;
  FakeDeviceInfo* device_;
};

}  // namespace testing_support
