#pragma once
// The running position of a handler, sampled while it plays: every duration / 800,
// kept between 16 and 200 ms, and at every published state, combined with the
// duration into PositionData.

#include "common/utils/player/base_audio_handler.h"
#include "common/utils/player/follow_along.h"

#include <QTimer>

class PositionSampler : public QObject {
  Q_OBJECT

 public:
  PositionSampler(BaseAudioHandler* handler, LatestValue<qint64>* duration, QObject* parent = nullptr);

  PositionDataStream& stream() { return stream_; }

 private:
  void sample();

  BaseAudioHandler* handler_;
  LatestValue<qint64>* duration_;
  PositionDataStream stream_;
  QTimer timer_;
};
