#include "pages/global/global.h"

#include "common/services/config_service.h"
#include "common/services/details_service.h"
#include "common/services/error_service.h"
#include "common/services/storage_service.h"
#include "common/services/user_service.h"
#include "common/utils/net/domain_failover_manager.h"
#include "common/utils/net/http_client_assembly.h"
#include "common/utils/net/smart_user_agent_client.h"
#include "common/utils/tools/database_write_tip.h"
#include "common/utils/tools/disk_full_tip.h"
#include "common/utils/tools/system_status_utils.h"
#include "common/values/i18n/translation.h"
#include "common/values/launch_options.h"
#include "platform/pdf_engine.h"
#include "platform/services.h"
#include "platform/system_ui.h"

#include <QCoreApplication>

Translation* Global::translation = nullptr;

QCoro::Task<> Global::init() {
  HttpClientAssembly::install();
  DiskFullTip::install();
  DatabaseWriteTip::install();
  // The reader may turn the window to landscape later; everything else stands upright.
  platform::SystemUi::instance().setPreferredOrientations({platform::DeviceOrientation::portraitUp});
  SystemStatusUtils::showAll();

  StorageService* storage = co_await StorageService::init();
  auto* failover = new DomainFailoverManager(LaunchOptions::current(), QCoreApplication::instance());
  co_await failover->init(storage);
  // Connectivity, the device header and the first-launch flag, before anything sends a request.
  co_await platform::Services::putAsync(ConfigService::create());

  // Restores the signed-in user from the store; the HTTP client sends its token from here on.
  platform::Services::put(std::make_unique<UserService>());
  platform::Services::put(std::make_unique<ErrorService>());
  // The book actions the pages share; it keeps no state of its own.
  platform::Services::put(std::make_unique<DetailsService>());
  translation = co_await Translation::getInstance();

  platform::PdfEngine::init([](QObject* parent) { return SmartUserAgentClient::build(parent); });
}
