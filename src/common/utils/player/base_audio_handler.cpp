/*
 * Works out the current position from a published playback state and gives handlers their default
 * stop and custom action. States go out through publish, which stamps the time that position later
 * counts from.
 */
#include "common/utils/player/base_audio_handler.h"

#include "platform/clock.h"

qint64 PlaybackState::position() const {
  if (!playing || processingState != platform::AudioProcessingState::ready) return updatePosition;
  // With updatePosition 10000, 2000 ms since publishing and speed 1.5, the position is 13000. A
  // negative difference counts as 0, so the position does not fall behind the published one.
  const qint64 passed = platform::Clock::monotonicMs() - updateTime;
  return updatePosition + static_cast<qint64>(static_cast<double>(std::max<qint64>(0, passed)) * speed);
}

bool PlaybackState::isPending() const {
  return processingState == platform::AudioProcessingState::loading ||
         processingState == platform::AudioProcessingState::buffering;
}

BaseAudioHandler::BaseAudioHandler(QObject* parent)
    : QObject(parent),
      playbackState_(PlaybackState{}, this),
      mediaItem_(std::optional<MediaItem>(), this),
      queue_(QList<MediaItem>(), this) {}

QCoro::Task<> BaseAudioHandler::stop() {
  PlaybackState state = playbackState_.value();
  state.playing = false;
  state.processingState = platform::AudioProcessingState::idle;
  publish(state);
  co_return;
}

QCoro::Task<QVariant> BaseAudioHandler::customAction(QString name, QVariantMap extras) {
  Q_UNUSED(name)
  Q_UNUSED(extras)
  co_return QVariant();
}

void BaseAudioHandler::publish(PlaybackState state) {
  state.updateTime = platform::Clock::monotonicMs();
  playbackState_.add(std::move(state));
}
