#include "pages/global/global_sync.h"

#include "common/services/collection_service.h"
#include "common/services/comment_service.h"
#include "common/services/config_service.h"
#include "common/utils/player/player_manager.h"
#include "common/utils/tools/detached.h"
#include "data/service/database/local_database.h"
#include "pages/download/download_ctrl.h"
#include "pages/local/import_ctrl.h"
#include "pages/payment/wx_sdk_util.h"
#include "platform/services.h"

QCoro::Task<bool> GlobalSync::init() {
  // Both load the ids they keep from the store.
  platform::Services::put(std::make_unique<CommentService>());
  platform::Services::put(std::make_unique<CollectionService>());
  co_await LocalDatabase::init();
  // Unfinished downloads are queued again in the background; start-up does not wait.
  detached(DownloadCtrl::getInstance().start(), QStringLiteral("download engine start"));
  co_await ImportCtrl::getInstance().start();
  co_return true;
}

void GlobalSync::agreeProtocolAfterInit() {
  // Later launches described the device during start-up already.
  auto* config = platform::Services::tryFind<ConfigService>();
  if (config && config->isFirstOpen()) detached(config->getDevicesInfo(), QStringLiteral("device description"));
  detached(PlayerManager::getInstance().initAudio(), QStringLiteral("audio service start"));
  auto registration = [](QCoro::Task<platform::WeChatSdk*> task) -> QCoro::Task<> { co_await std::move(task); };
  detached(registration(WxSdkUtil::getInstance().initIfNeed()), QStringLiteral("WeChat registration"));
}
