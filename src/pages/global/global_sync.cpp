#include "pages/global/global_sync.h"

#include "common/services/collection_service.h"
#include "common/services/comment_service.h"
#include "common/services/config_service.h"
#include "common/utils/player/player_manager.h"
#include "common/utils/tools/detached.h"
#include "data/service/database/database_notice.h"
#include "data/service/database/local_database.h"
#include "pages/download/download_ctrl.h"
#include "pages/global/locked_database_face.h"
#include "pages/local/import_ctrl.h"
#include "pages/payment/wx_sdk_util.h"
#include "platform/services.h"

namespace {

// Another program holding the file is waited for, with the face shown from the
// first moment of the wait, and asked about each time the wait runs out.
QCoro::Task<> openDatabase(LockedDatabaseFace* face) {
  QObject listener;
  if (face)
    QObject::connect(&DatabaseNotice::instance(), &DatabaseNotice::lockWaitBegan, &listener,
                     [face] { face->waiting(); });
  for (;;) {
    try {
      co_await LocalDatabase::init();
      co_return;
    } catch (const DatabaseError& error) {
      if (!face || !error.locked()) throw;
    }
    const bool retry = co_await face->askRetry();
    if (!retry) throw StartupCancelled();
  }
}

}  // namespace

QCoro::Task<bool> GlobalSync::init(LockedDatabaseFace* face) {
  // Both load the ids they keep from the store.
  platform::Services::put(std::make_unique<CommentService>());
  platform::Services::put(std::make_unique<CollectionService>());
  co_await openDatabase(face);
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
