#pragma once
// What the machine says about itself: the operating system's product name, a
// stable id of the machine and the system's minor version number. Tests install a fake.

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <stdexcept>

namespace platform {

struct DeviceDescription {
  QString productName;  // "Windows 10 Version 22H2", "Debian GNU/Linux 12 (bookworm)"
  QString machineId;    // stable across runs and reinstalls of the client
  int osMinorVersion = 0;
};

// The platform could not describe the machine.
class DeviceInfoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DeviceInfo {
 public:
  virtual ~DeviceInfo() = default;

  // Throws DeviceInfoError when the platform cannot answer.
  virtual QCoro::Task<DeviceDescription> describe() = 0;

  // The description in use: the system's unless one was installed.
  static DeviceInfo& instance();
  // Installs one (null restores the system's).
  static void install(std::unique_ptr<DeviceInfo> info);
};

}  // namespace platform
