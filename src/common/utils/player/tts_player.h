#pragma once
// A player over the speech engine: it speaks a chapter partition by partition,
// estimates its duration at 4 characters a second, maps positions to characters
// and back, and publishes its states, the spoken place and the duration. Events
// of an utterance it stopped, paused, cancelled or replaced are dropped by id.

#include "common/utils/player/follow_along.h"
#include "common/utils/player/tts_engine_service.h"
#include "common/utils/player/tts_source.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class TTsPlayer : public QObject {
  Q_OBJECT

 public:
  static constexpr int kCharactersPerSecond = 4;

  explicit TTsPlayer(std::unique_ptr<platform::SpeechEngine> engine, QObject* parent = nullptr);

  void setTTsSource(TTsSource source);
  QCoro::Task<> play();
  QCoro::Task<> pause();
  QCoro::Task<> stop();
  QCoro::Task<> seek(qint64 positionMs);
  // Ducking: half volume.
  void setVolume();

  LatestValue<qint64>& durationStream() { return duration_; }
  IndexChangedStream& indexChangedStream() { return indexChanged_; }

  TTsPlayerState playerState() const { return playerState_; }
  TTsProcessingState processingState() const { return processingState_; }
  const std::optional<TTsSource>& source() const { return source_; }
  int maxLength() const { return maxLength_; }
  int spokenOffset() const { return spokenOffset_; }
  qint64 durationMs() const { return durationMs_; }
  qint64 estimatedPositionMs() const;
  // The character at `positionMs`; 0 for a text without duration.
  int offsetFor(qint64 positionMs) const;

 signals:
  void playbackStateChanged(const PlayerState& state);
  void sequenceChanged(const QList<MediaItem>& sequence);

 private:
  void publishIndex();
  void publishState(bool playing, qint64 positionMs);
  void onProgress(quint64 id, int end);
  void onCompletion(quint64 id);
  void onError(quint64 id);
  void complete();
  QCoro::Task<> speakFromSpoken();
  QCoro::Task<> cancelUtterance();

  LatestValue<qint64> duration_;
  IndexChangedStream indexChanged_;
  TTsProcessingState processingState_ = TTsProcessingState::idle;
  TTsPlayerState playerState_ = TTsPlayerState::completed;
  std::optional<TTsSource> source_;
  TTsEngineService* engine_;
  qint64 durationMs_ = 0;
  int spokenOffset_ = 0;
  int lastReportedEnd_ = 0;
  int maxLength_ = 500;
  quint64 utterance_ = 0;  // the one utterance whose events count; 0 none
};
