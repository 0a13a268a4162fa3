#include "platform/device_info.h"

#include <QOperatingSystemVersion>
#include <QSysInfo>
#include <QVersionNumber>

namespace platform {
namespace {

class SystemDeviceInfo final : public DeviceInfo {
 public:
  QCoro::Task<DeviceDescription> describe() override {
    DeviceDescription description;
    description.productName = QSysInfo::prettyProductName();
    description.machineId = QString::fromLatin1(QSysInfo::machineUniqueId());
    description.osMinorVersion = minorVersion();
    co_return description;
  }

 private:
  static int minorVersion() {
    // Windows and macOS know their version numbers; elsewhere the distribution's
    // version text ("12", "22.04") is what the system calls its version.
    const int known = QOperatingSystemVersion::current().minorVersion();
    if (known >= 0) return known;
    return QVersionNumber::fromString(QSysInfo::productVersion()).minorVersion();
  }
};

std::unique_ptr<DeviceInfo>& installed() {
  static std::unique_ptr<DeviceInfo> info = std::make_unique<SystemDeviceInfo>();
  return info;
}

}  // namespace

DeviceInfo& DeviceInfo::instance() { return *installed(); }

void DeviceInfo::install(std::unique_ptr<DeviceInfo> info) {
  installed() = info ? std::move(info) : std::make_unique<SystemDeviceInfo>();
}

}  // namespace platform
