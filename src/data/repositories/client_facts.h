#pragma once
// What the layer above knows of this machine and installation that requests carry
// or wait on: the device header record, the version, the automatic-purchase
// setting and connectivity. The configuration service answers it while it runs.

#include "data/entities/head_device_info.h"
#include "platform/services.h"

#include <QString>

class ClientFacts {
 public:
  virtual ~ClientFacts() = default;

  // The one exposed (platform::Services); throws platform::ServiceNotFound when none runs.
  static const ClientFacts& find() { return platform::Services::find<ClientFacts>(); }
  static const ClientFacts* tryFind() { return platform::Services::tryFind<ClientFacts>(); }
  // Offline as the running one last heard; online before its first report and when none runs.
  static bool offlineNow() {
    const ClientFacts* facts = tryFind();
    return facts && facts->isOffline();
  }

  virtual const HeadDeviceInfo& device() const = 0;
  virtual QString version() const = 0;
  virtual bool autoPurchases() const = 0;
  // The last reported connectivity holds no network.
  virtual bool isOffline() const = 0;
};
