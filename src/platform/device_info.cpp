/*
 * Describes the machine and its system from Qt's system queries, behind a Replaceable holder whose
 * implementation install() can swap.
 */
#include "platform/device_info.h"

#include "platform/replaceable.h"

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
    // Qt reports an unknown minor version as a negative number, so 0 is a real answer and is kept.
    if (known >= 0) return known;
    // "22.04" parses to the segments 22 and 4 and gives 4; "12" has no second segment and gives 0.
    return QVersionNumber::fromString(QSysInfo::productVersion()).minorVersion();
  }
};

using InstalledDeviceInfo = Replaceable<DeviceInfo, SystemDeviceInfo>;

}  // namespace

DeviceInfo& DeviceInfo::instance() { return InstalledDeviceInfo::instance(); }

void DeviceInfo::install(std::unique_ptr<DeviceInfo> info) { InstalledDeviceInfo::install(std::move(info)); }

}  // namespace platform
