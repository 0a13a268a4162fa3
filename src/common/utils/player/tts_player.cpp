/*
 * Speaks a text one partition at a time and keeps track of how far it got. The place is the
 * current partition of source_ plus spokenOffset_ characters within it, and the estimated time is
 * computed from that. A source has to be set before play(), which hands the rest of the partition
 * to the engine. Progress then moves spokenOffset_, and a completion starts the next partition or
 * ends the chapter.
 */
#include "common/utils/player/tts_player.h"

#include "common/utils/tools/detached.h"
#include "platform/logger.h"

#include <QPointer>

#include <algorithm>

TTsPlayer::TTsPlayer(std::unique_ptr<platform::SpeechEngine> engine, QObject* parent)
    : QObject(parent), duration_(this), indexChanged_(this) {
  engine_ = new TTsEngineService(
      std::move(engine), [this](quint64 id) { onCompletion(id); }, [this](quint64 id, const QString&) { onError(id); },
      [this](quint64 id, const QString&, int, int end, const QString&) { onProgress(id, end); }, this);
  // The coroutine gets its values as parameters, which are copied into its frame; captures would
  // go with the temporary lambda at the first suspension. Until the answer is in, maxLength_ keeps
  // its default.
  detached(
      [](QPointer<TTsPlayer> self, TTsEngineService* service) -> QCoro::Task<> {
        const int max = co_await service->getMaxSpeechInputLength();
        if (self) self->maxLength_ = max;
      }(QPointer<TTsPlayer>(this), engine_),
      QStringLiteral("speech length limit"));
}

qint64 TTsPlayer::estimatedPositionMs() const {
  if (!source_ || source_->length() == 0) return 0;
  // Multiplied in 64 bits before the division: character 5 of 10 in 2000 ms gives 1000.
  return static_cast<qint64>(source_->partitionBegin() + spokenOffset_) * durationMs_ / source_->length();
}

int TTsPlayer::offsetFor(qint64 positionMs) const {
  if (!source_ || durationMs_ <= 0) return 0;
  return static_cast<int>(std::max<qint64>(0, positionMs) * source_->length() / durationMs_);
}

void TTsPlayer::setTTsSource(TTsSource source) {
  source_ = std::move(source);
  // Whole seconds only: 10 characters give 2000 ms, and a text under 4 characters gets 0.
  durationMs_ = static_cast<qint64>(source_->length() / kCharactersPerSecond) * 1000;
  lastReportedEnd_ = 0;
  spokenOffset_ = source_->startOffset() - source_->partitionBegin();
  processingState_ = TTsProcessingState::loading;
  emit sequenceChanged(source_->sequence());
  // Sent after the sequence, because the handler writes the duration into the queue's first item.
  duration_.add(durationMs_);
}

void TTsPlayer::publishIndex() {
  if (!source_) return;
  IndexChanged changed;
  changed.tag = source_->mediaItem();
  changed.pastQuantity = spokenOffset_;
  changed.beginIndex = source_->partitionBegin();
  changed.endIndex = source_->partitionEnd();
  changed.data = source_->partition();
  changed.wholeLength = source_->length();
  indexChanged_.add(std::move(changed));
}

void TTsPlayer::publishState(bool playing, qint64 positionMs) {
  emit playbackStateChanged(PlayerState{playing, processingState_, positionMs});
}

QCoro::Task<> TTsPlayer::speakFromSpoken() {
  const QString rest = source_->partition().mid(spokenOffset_);
  // The engine counts from the start of the rest it is given, not from the partition's start.
  lastReportedEnd_ = 0;
  std::optional<quint64> id = co_await engine_->speak(rest);
  utterance_ = id.value_or(0);
}

QCoro::Task<> TTsPlayer::cancelUtterance() {
  // Dropped first, so that the cancellation's own events are not taken for this one's.
  utterance_ = 0;
  co_await engine_->stop();
}

QCoro::Task<> TTsPlayer::play() {
  if (!source_) co_return;
  publishIndex();
  QPointer<TTsPlayer> self(this);
  // This also holds at the end of a partition that is not the last; the completion called below
  // then goes on to the next one.
  const bool nothingToSay =
      source_->length() == 0 || spokenOffset_ >= source_->partitionEnd() - source_->partitionBegin();
  if (!nothingToSay) co_await speakFromSpoken();
  if (!self) co_return;
  playerState_ = TTsPlayerState::playing;
  processingState_ = TTsProcessingState::ready;
  publishState(true, estimatedPositionMs());
  // An empty text sends nothing, so no completion would ever come: it completes now.
  if (nothingToSay) onCompletion(0);
}

QCoro::Task<> TTsPlayer::pause() {
  if (playerState_ != TTsPlayerState::playing) co_return;
  co_await cancelUtterance();
  playerState_ = TTsPlayerState::pause;
  publishState(false, estimatedPositionMs());
}

// Position 0 is published, but the partition and spokenOffset_ stay, so a later play() goes on
// from there.
QCoro::Task<> TTsPlayer::stop() {
  co_await cancelUtterance();
  playerState_ = TTsPlayerState::stop;
  processingState_ = TTsProcessingState::idle;
  publishState(false, 0);
}

QCoro::Task<> TTsPlayer::seek(qint64 positionMs) {
  if (!source_) co_return;
  const int offset = offsetFor(positionMs);
  const bool wasPlaying = playerState_ == TTsPlayerState::playing;
  co_await cancelUtterance();
  if (source_->length() == 0 || offset >= source_->length()) {
    // At or past the end there is nothing left to say: the chapter is over.
    while (!source_->isLastPartition()) source_->nextPartition();
    // The whole partition counts as spoken, so the estimate equals the duration and play() finds
    // nothing left to say in it.
    spokenOffset_ = source_->partitionEnd() - source_->partitionBegin();
    if (wasPlaying) {
      complete();
    } else {
      // A player that was not playing only moves to the end; completing here could send the
      // handler to the next chapter.
      processingState_ = TTsProcessingState::ready;
      publishState(false, positionMs);
    }
    co_return;
  }
  source_->setPartitionIndex(offset);
  spokenOffset_ = offset - source_->partitionBegin();
  lastReportedEnd_ = 0;
  if (wasPlaying) {
    publishIndex();
    co_await speakFromSpoken();
  }
  processingState_ = TTsProcessingState::ready;
  // The requested position is reported, not the estimate, which falls back to a whole character:
  // with 10 characters in 2000 ms, 1100 would become 1000.
  publishState(playerState_ == TTsPlayerState::playing, positionMs);
}

void TTsPlayer::setVolume() { engine_->setVolume(); }

void TTsPlayer::onProgress(quint64 id, int end) {
  if (id == 0 || id != utterance_ || !source_) return;
  const int partLength = source_->partitionEnd() - source_->partitionBegin();
  // Only the growth since the last report is added, as speech may have begun inside the partition:
  // from 20, ends of 5 and 9 give 25 and then 29.
  spokenOffset_ = std::clamp(spokenOffset_ + end - lastReportedEnd_, 0, partLength);
  lastReportedEnd_ = end;
  publishIndex();
}

void TTsPlayer::complete() {
  processingState_ = TTsProcessingState::completed;
  playerState_ = TTsPlayerState::completed;
  publishState(false, durationMs_);
}

void TTsPlayer::onCompletion(quint64 id) {
  // Id 0 passes while no utterance is set; play() uses that to complete when there is nothing to
  // say.
  if (id != utterance_ || playerState_ != TTsPlayerState::playing || !source_) return;
  utterance_ = 0;
  spokenOffset_ = 0;
  lastReportedEnd_ = 0;
  if (source_->isLastPartition()) {
    complete();
    return;
  }
  source_->nextPartition();
  publishIndex();
  // The engine's callback cannot wait, so the speech starts detached. The player stays in playing,
  // and no state is published between partitions.
  detached(
      [](QPointer<TTsPlayer> self) -> QCoro::Task<> {
        if (self) co_await self->speakFromSpoken();
      }(QPointer<TTsPlayer>(this)),
      QStringLiteral("speech of the next partition"));
}

void TTsPlayer::onError(quint64 id) {
  if (id != utterance_) return;
  utterance_ = 0;
  // processingState_ is left alone, since setting it to completed could send the handler to the
  // next chapter.
  playerState_ = TTsPlayerState::error;
  publishState(false, durationMs_);
}
