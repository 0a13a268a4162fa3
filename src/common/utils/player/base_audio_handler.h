#pragma once
// A handler of the background-audio service: the standard player operations and
// named custom actions, and its published streams (playback state, media item,
// queue), each keeping its latest value for late listeners.

#include "common/utils/player/latest_value.h"
#include "common/utils/player/media_item.h"
#include "common/utils/player/playback_state.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <optional>

class BaseAudioHandler : public QObject {
  Q_OBJECT

 public:
  explicit BaseAudioHandler(QObject* parent = nullptr);

  LatestValue<PlaybackState>& playbackState() { return playbackState_; }
  LatestValue<std::optional<MediaItem>>& mediaItem() { return mediaItem_; }
  LatestValue<QList<MediaItem>>& queue() { return queue_; }

  virtual QCoro::Task<> play() { co_return; }
  virtual QCoro::Task<> pause() { co_return; }
  virtual QCoro::Task<> seek(qint64 ms) {
    Q_UNUSED(ms)
    co_return;
  }
  // Publishes the idle processing state, not playing.
  virtual QCoro::Task<> stop();
  virtual QCoro::Task<> skipToNext() { co_return; }
  virtual QCoro::Task<> skipToPrevious() { co_return; }
  // An invalid QVariant for actions without an answer, and for unknown names.
  virtual QCoro::Task<QVariant> customAction(QString name, QVariantMap extras);

  // Publishes with the current time as the update time.
  void publish(PlaybackState state);

 private:
  LatestValue<PlaybackState> playbackState_;
  LatestValue<std::optional<MediaItem>> mediaItem_;
  LatestValue<QList<MediaItem>> queue_;
};
