#pragma once
// Handler 0: reads novel chapters aloud through the speech player, with a queue of
// one item, a position and a duration, and moves on to the next chapter at the end.

#include "common/utils/player/base_audio_handler.h"
#include "common/utils/player/position_sampler.h"
#include "common/utils/player/tts_player.h"

class TTsPlayerHandler final : public BaseAudioHandler {
  Q_OBJECT

 public:
  explicit TTsPlayerHandler(std::unique_ptr<platform::SpeechEngine> engine, QObject* parent = nullptr);

  TTsPlayer& tTsPlayer() { return *player_; }

  QCoro::Task<> play() override;
  QCoro::Task<> pause() override;
  QCoro::Task<> seek(qint64 ms) override;
  QCoro::Task<> stop() override;
  QCoro::Task<> skipToNext() override;
  QCoro::Task<> skipToPrevious() override;
  QCoro::Task<QVariant> customAction(QString name, QVariantMap extras) override;

  QCoro::Task<> playChapter(QVariantMap bookInfo, std::optional<int> currentIndex, QString text);

 private:
  void onPlayerState(const PlayerState& state);

  TTsPlayer* player_;
  PositionSampler* sampler_;
};
