#pragma once
// Handler 1: plays recorded chapters through the audio player, one source at a
// time; saves the listening progress while playing, starts a chapter where it was
// left, moves to the next chapter at the end, and for timed-text books turns the
// position into follow-along values.

#include "common/utils/player/base_audio_handler.h"
#include "common/utils/player/follow_along.h"
#include "common/utils/player/position_page_directory.h"

#include "platform/audio_player.h"

#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

class AudioPlayerHandler final : public BaseAudioHandler {
  Q_OBJECT

 public:
  explicit AudioPlayerHandler(std::unique_ptr<platform::AudioPlayer> player, QObject* parent = nullptr);

  platform::AudioPlayer& audioPlayer() { return *player_; }
  const std::vector<PositionPageDirectory>& positionPageDirectory() const { return directory_; }

  QCoro::Task<> play() override;
  QCoro::Task<> pause() override;
  QCoro::Task<> seek(qint64 ms) override;
  QCoro::Task<> stop() override;
  QCoro::Task<> skipToNext() override;
  QCoro::Task<> skipToPrevious() override;
  QCoro::Task<QVariant> customAction(QString name, QVariantMap extras) override;

  QCoro::Task<> playChapter(QVariantMap bookInfo, std::optional<int> currentIndex, std::optional<QString> data,
                            std::optional<std::vector<PositionPageDirectory>> directory, QUrl uri);

  // Where a chapter starts: for a timed text the time of the saved character offset (or
  // of `currentIndex`), else the saved milliseconds.
  static qint64 startPosition(const MediaItem& item, std::optional<int> currentIndex,
                              const std::vector<PositionPageDirectory>& directory);
  // What is saved under the chapter's progress key at `positionMs`: for a timed text the
  // character offset the reader keeps there, else the milliseconds.
  static double progressValue(const MediaItem& item, qint64 positionMs, qint64 durationMs,
                              const std::vector<PositionPageDirectory>& directory);

 private:
  void publishState();
  void onPosition(qint64 ms);
  void onPlaybackEvent();
  // The chapter of start `generation` does not play: the listener is told, and play
  // goes on with the next chapter, unless that chapter was itself reached past a failure.
  void chapterFailed(quint64 generation);

  std::unique_ptr<platform::AudioPlayer> player_;
  IndexChangedStream indexChanged_;
  PositionDataStream positions_;
  std::vector<PositionPageDirectory> directory_;
  quint64 generation_ = 0;  // of playChapter: a newer chapter ends an older start
  quint64 failedGeneration_ = 0;
  QString failure_;           // shown while the current chapter does not play
  bool pastFailure_ = false;  // the current chapter came after one that did not play
  bool skippingPastFailure_ = false;
  bool completedSeen_ = false;
};
