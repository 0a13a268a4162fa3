#include "common/utils/player/player_manager.h"

#include "platform/services.h"

PlayerManager& PlayerManager::getInstance() { return platform::Services::findOrMake<PlayerManager>(); }

QCoro::Task<> PlayerManager::initAudio() { co_return; }

QCoro::Task<> PlayerManager::initPlaylistAndPlay(int handlerIndex, int chapterIndex, QVariantMap playlist) {
  Q_UNUSED(handlerIndex)
  Q_UNUSED(chapterIndex)
  Q_UNUSED(playlist)
  co_return;
}
