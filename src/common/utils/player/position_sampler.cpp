/*
 * Turns a handler's published states into a run of positions paired with the duration. Published
 * states, new durations and timer ticks all lead to sample(). The timer runs only from a playing
 * state until the next one that is not.
 */
#include "common/utils/player/position_sampler.h"

#include "platform/clock.h"

PositionSampler::PositionSampler(BaseAudioHandler* handler, LatestValue<qint64>* duration, QObject* parent)
    : QObject(parent), handler_(handler), duration_(duration), stream_(this) {
  connect(&timer_, &QTimer::timeout, this, &PositionSampler::sample);
  handler_->playbackState().listen(this, [this](const PlaybackState& state) {
    sample();
    const qint64 total = duration_->hasValue() ? duration_->value() : 0;
    if (state.playing) {
      timer_.start(platform::Clock::timerMs(platform::AudioPlayer::positionIntervalMs(total)));
    } else {
      timer_.stop();
    }
  });
  duration_->listen(this, [this](qint64) { sample(); });
}

void PositionSampler::sample() {
  const qint64 total = duration_->hasValue() ? duration_->value() : 0;
  PositionData data{handler_->playbackState().value().position(), total};
  // The running position runs on past the end until the handler says otherwise.
  if (total > 0) data.positionMs = std::min(data.positionMs, total);
  // Listeners hear only of changes: once the position is held at the total, further ticks publish
  // nothing.
  if (stream_.hasValue() && stream_.value() == data) return;
  stream_.add(data);
}
