#pragma once
// What a handler publishes about playback: the media controls it offers, its
// processing state, whether it plays, and the position at the time of publishing,
// from which the running position is extrapolated.

#include "platform/audio_player.h"

#include <QList>
#include <QString>

enum class MediaControl { skipToPrevious, play, pause, skipToNext, stop };
enum class MediaAction { seek, seekForward, seekBackward };

struct PlaybackState {
  QList<MediaControl> controls;
  QList<MediaAction> systemActions;
  QList<int> androidCompactActionIndices;
  platform::AudioProcessingState processingState = platform::AudioProcessingState::idle;
  bool playing = false;
  qint64 updatePosition = 0;  // ms
  qint64 bufferedPosition = 0;
  double speed = 1.0;
  int queueIndex = 0;
  qint64 updateTime = 0;  // Clock::monotonicMs() when published
  // Why the current chapter does not play, for the listener; "" while nothing failed.
  QString errorMessage;

  // The position now: the update position, moved on by the time since publishing while
  // playing and ready.
  qint64 position() const;
  bool isPending() const;  // loading or buffering
};
