#pragma once
// The audio player on Qt Multimedia (QMediaPlayer + QAudioOutput), GStreamer back end.

#include "platform/audio_player.h"

#include <QTimer>

class QAudioOutput;
class QMediaPlayer;

namespace platform {

// Makes Qt Multimedia use its GStreamer back end (the FFmpeg one fails without a sound
// device). Must run before the first player, sink or device list; a back end chosen in
// the environment is kept.
void selectMediaBackend();

class QtAudioPlayer final : public AudioPlayer {
  Q_OBJECT

 public:
  QtAudioPlayer();
  ~QtAudioPlayer() override;

  QCoro::Task<> setSource(QUrl url) override;
  void play() override;
  void pause() override;
  void stop() override;
  QCoro::Task<> seek(qint64 ms) override;
  void setVolume(double volume) override;

  bool playing() const override { return playing_; }
  AudioProcessingState processingState() const override { return state_; }
  qint64 position() const override;
  qint64 bufferedPosition() const override;
  std::optional<qint64> duration() const override;
  bool hasSource() const override;

 private:
  void ensure();
  // Lets go of the media player and what it may still report.
  void dropPlayer();
  void onStatus();
  void onError(const QString& message);
  void setState(AudioProcessingState state);
  void reportPosition(bool always);
  void armTimer();

  QMediaPlayer* player_ = nullptr;
  QAudioOutput* output_ = nullptr;
  double volume_ = 1.0;
  QTimer timer_;
  bool playing_ = false;
  AudioProcessingState state_ = AudioProcessingState::idle;
  std::optional<qint64> pendingSeek_;
  qint64 lastReported_ = -1;
  quint64 sourceGeneration_ = 0;
  QString lastError_;
};

}  // namespace platform
