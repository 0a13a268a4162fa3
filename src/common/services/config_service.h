#pragma once
// What the client knows of the machine and the installation: connectivity, the
// application's version, the device header record, whether this is the first
// launch, and the user's automatic-purchase setting. Lives for the whole run.

#include "common/utils/tools/connetc_info.h"
#include "data/entities/head_device_info.h"
#include "data/repositories/client_facts.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class ConfigService : public ClientFacts {
 public:
  ConfigService();
  ~ConfigService() override;
  ConfigService(const ConfigService&) = delete;
  ConfigService& operator=(const ConfigService&) = delete;

  // The registered service (platform::Services); registering it is start-up's work:
  //   co_await platform::Services::putAsync(ConfigService::create());
  static ConfigService& to();
  // Makes the service and awaits its init.
  static QCoro::Task<std::unique_ptr<ConfigService>> create();

  // Reads "auto_pay_chapter", starts watching connectivity, reads the version, and
  // on every launch but the first fills the device header. A failure of the
  // platform's device description escapes.
  QCoro::Task<ConfigService*> init();
  // Registered: the repositories read it as their ClientFacts from now on.
  void onInit();

  // Sent in the "device" header; start-up and sign-in fill the account fields.
  HeadDeviceInfo& device() { return device_; }
  const HeadDeviceInfo& device() const override { return device_; }

  bool autoPurchases() const override { return autoPurchases_; }
  // Takes effect at once; the preference is written behind.
  void setAutoPurchases(bool value);

  // True while "device_first_open" has never been stored.
  bool isFirstOpen() const;
  // Stores "device_first_open" once the user has agreed to the terms.
  QCoro::Task<> saveAlreadyOpen();

  // Fills the machine's fields of the device header, and the network text of this moment.
  QCoro::Task<> getDevicesInfo();

  // The application's version text, read by init.
  QString version() const override { return version_; }
  ConnetcInfo& connectivity() { return *connectivity_; }
  const ConnetcInfo& connectivity() const { return *connectivity_; }
  bool isOffline() const override;

  void onClose();

 private:
  std::unique_ptr<ConnetcInfo> connectivity_;
  HeadDeviceInfo device_;
  QString version_;
  bool autoPurchases_ = false;
  // Expires with the service, for steps that resume after it may have gone.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};
