#include "common/utils/player/player_manager.h"

#include "platform/services.h"

PlayerManager& PlayerManager::getInstance() {
  platform::Services::lazyPut<PlayerManager>([] { return std::make_unique<PlayerManager>(); });
  return platform::Services::find<PlayerManager>();
}

QCoro::Task<> PlayerManager::initAudio() { co_return; }
