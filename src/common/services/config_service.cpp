/*
 * Collects what the client reports about itself and offers it as ClientFacts. create awaits init,
 * which starts connectivity and sets the version before it fills the device record, because that
 * record copies both. onInit exposes the service and the destructor withdraws it, so the exposure
 * ends with the object.
 */
#include "common/services/config_service.h"

#include "build_settings.h"
#include "common/services/storage_service.h"
#include "platform/device_info.h"
#include "platform/services.h"

ConfigService::ConfigService() : connectivity_(std::make_unique<ConnetcInfo>()) {}

ConfigService::~ConfigService() { platform::Services::withdraw<ClientFacts>(*this); }

ConfigService& ConfigService::to() { return platform::Services::find<ConfigService>(); }

QCoro::Task<std::unique_ptr<ConfigService>> ConfigService::create() {
  auto service = std::make_unique<ConfigService>();
  co_await service->init();
  co_return service;
}

void ConfigService::onInit() { platform::Services::expose<ClientFacts>(*this); }

QCoro::Task<ConfigService*> ConfigService::init() {
  autoPurchases_ = StorageService::to().getBool(QString::fromLatin1(StorageKeys::kAutoPayChapter));
  connectivity_->ini();
  // The version of the installed package is the one this build was made as.
  version_ = QString::fromUtf8(build_settings::kAppVersion.data(), qsizetype(build_settings::kAppVersion.size()));
  // On a first launch init leaves the device record unfilled; once saveAlreadyOpen has stored its
  // key, later launches fill it here.
  if (!isFirstOpen()) co_await getDevicesInfo();
  co_return this;
}

void ConfigService::setAutoPurchases(bool value) {
  autoPurchases_ = value;
  StorageService::to().setBool(QString::fromLatin1(StorageKeys::kAutoPayChapter), value);  // not awaited
}

bool ConfigService::isFirstOpen() const {
  // Only the key's presence counts, so the false stored by saveAlreadyOpen ends the first launch.
  return !StorageService::to().containsKey(QString::fromLatin1(StorageKeys::kDeviceFirstOpen));
}

QCoro::Task<> ConfigService::saveAlreadyOpen() {
  co_await StorageService::to().setBool(QString::fromLatin1(StorageKeys::kDeviceFirstOpen), false);
}

QCoro::Task<> ConfigService::getDevicesInfo() {
  // This copy lives in the coroutine, so it can still be tested after the service is destroyed
  // during the wait, before a member is touched.
  const std::weak_ptr<const bool> alive = alive_;
  const platform::DeviceDescription description = co_await platform::DeviceInfo::instance().describe();
  if (alive.expired()) co_return;  // closed while the platform answered
  const QString minor = QString::number(description.osMinorVersion);
  device_.model = description.productName;
  device_.platform = minor;
  device_.os = minor;
  device_.mobileId = description.machineId;
  device_.brand = QStringLiteral("windows");
  device_.network = connectivity_->env();
  device_.channelId = QStringLiteral("web");
  device_.version = version_;
}

bool ConfigService::isOffline() const {
  const auto& results = connectivity_->results();
  // Without results yet, the answer is false: an unknown state counts as online.
  return results && results->contains(platform::ConnectivityResult::none);
}

void ConfigService::onClose() { connectivity_->close(); }
