#include "common/utils/player/player_manager.h"

#include "platform/services.h"

PlayerManager& PlayerManager::getInstance() { return platform::Services::findOrMake<PlayerManager>(); }

QCoro::Task<> PlayerManager::initAudio() { co_return; }
