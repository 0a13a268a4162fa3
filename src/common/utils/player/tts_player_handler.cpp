/*
 * Puts the speech player behind the general audio handler interface: playback calls go down to the
 * player, and its signals come back as queue, media item and playback state. A chapter comes in
 * through customAction(), which has playChapter() set a new source and start it. When a chapter
 * completes, the player manager is asked for the next one.
 */
#include "common/utils/player/tts_player_handler.h"

#include "common/utils/player/player_manager.h"
#include "common/utils/tools/detached.h"
#include "common/utils/tools/overlay_manager.h"
#include "platform/logger.h"

namespace {

platform::AudioProcessingState published(TTsProcessingState state) {
  switch (state) {
    case TTsProcessingState::idle:
      return platform::AudioProcessingState::idle;
    case TTsProcessingState::loading:
      return platform::AudioProcessingState::loading;
    case TTsProcessingState::buffering:
      return platform::AudioProcessingState::buffering;
    case TTsProcessingState::ready:
      return platform::AudioProcessingState::ready;
    case TTsProcessingState::completed:
      return platform::AudioProcessingState::completed;
  }
  // Reached only by a value outside the enumeration. With no default in the switch, the compiler
  // can warn when a new state is not handled.
  return platform::AudioProcessingState::idle;
}

}  // namespace

TTsPlayerHandler::TTsPlayerHandler(std::unique_ptr<platform::SpeechEngine> engine, QObject* parent)
    : BaseAudioHandler(parent) {
  player_ = new TTsPlayer(std::move(engine), this);
  connect(player_, &TTsPlayer::playbackStateChanged, this, &TTsPlayerHandler::onPlayerState);
  connect(player_, &TTsPlayer::sequenceChanged, this, [this](const QList<MediaItem>& sequence) {
    if (!sequence.isEmpty()) queue().add(sequence);
  });
  // The duration goes into the first queue item, so the sequence has to arrive before it, as
  // setTTsSource() sends them. Without a queue the value is dropped.
  player_->durationStream().listen(this, [this](qint64 ms) {
    QList<MediaItem> items = queue().value();
    if (items.isEmpty()) return;
    items.first().durationMs = ms;
    queue().add(items);
    // Taken from the same changed copy as the queue, so both carry the same duration.
    mediaItem().add(items.first());
  });
  // Made after the player, whose duration stream it listens to.
  sampler_ = new PositionSampler(this, &player_->durationStream(), this);
}

void TTsPlayerHandler::onPlayerState(const PlayerState& state) {
  // The slot cannot wait, so the skip is detached, and the completed state is still published
  // below. With no next chapter, only the state goes out.
  if (state.processingState == TTsProcessingState::completed && PlayerManager::getInstance().hasNext()) {
    detached(PlayerManager::getInstance().skipToNext(), QStringLiteral("next chapter"));
  }
  PlaybackState out;
  out.controls = {MediaControl::skipToPrevious, state.playing ? MediaControl::pause : MediaControl::play,
                  MediaControl::stop, MediaControl::skipToNext};
  out.systemActions = {MediaAction::seek, MediaAction::seekForward, MediaAction::seekBackward};
  // Places in out.controls: previous, play or pause, and next. Stop, at 2, is left out of the
  // compact view.
  out.androidCompactActionIndices = {0, 1, 3};
  out.processingState = published(state.processingState);
  out.playing = state.playing;
  out.updatePosition = state.positionMs;
  out.bufferedPosition = state.positionMs;
  out.queueIndex = 0;
  publish(out);
}

QCoro::Task<> TTsPlayerHandler::play() { co_await player_->play(); }
QCoro::Task<> TTsPlayerHandler::pause() { co_await player_->pause(); }
QCoro::Task<> TTsPlayerHandler::seek(qint64 ms) { co_await player_->seek(ms); }

// The player goes first, so its idle state is published before the overlay is removed and the base
// handler stops.
QCoro::Task<> TTsPlayerHandler::stop() {
  co_await player_->stop();
  OverlayManager::removeOverlay(OverlayKey::music);
  co_await BaseAudioHandler::stop();
}

QCoro::Task<> TTsPlayerHandler::skipToNext() { co_await PlayerManager::getInstance().skipToNext(); }
QCoro::Task<> TTsPlayerHandler::skipToPrevious() { co_await PlayerManager::getInstance().skipToPrevious(); }

QCoro::Task<QVariant> TTsPlayerHandler::customAction(QString name, QVariantMap extras) {
  if (name == QLatin1String("playChapter")) {
    const QVariant index = extras.value(QStringLiteral("currentIndex"));
    // A missing or null index stays nullopt, which playChapter() turns into 0, the start of the
    // text.
    std::optional<int> currentIndex =
        index.isValid() && !index.isNull() ? std::optional<int>(index.toInt()) : std::nullopt;
    // Detached, so the action answers without waiting for the engine to take the text.
    detached(playChapter(extras.value(QStringLiteral("bookInfo")).toMap(), currentIndex,
                         extras.value(QStringLiteral("data")).toString()),
             QStringLiteral("speech of a chapter"));
    co_return QVariant();
  }
  // Streams are handed out as QPointers, which turn null once the stream is destroyed.
  if (name == QLatin1String("positionDataStream"))
    co_return QVariant::fromValue(QPointer<PositionDataStream>(&sampler_->stream()));
  if (name == QLatin1String("indexChangedStream"))
    co_return QVariant::fromValue(QPointer<IndexChangedStream>(&player_->indexChangedStream()));
  if (name == QLatin1String("hasNext")) co_return QVariant(PlayerManager::getInstance().hasNext());
  if (name == QLatin1String("hasPrevious")) co_return QVariant(PlayerManager::getInstance().hasPrevious());
  co_return QVariant();
}

QCoro::Task<> TTsPlayerHandler::playChapter(QVariantMap bookInfo, std::optional<int> currentIndex, QString text) {
  try {
    const MediaItem item = mapToMediaItem(bookInfo);
    // currentIndex is used as a character offset in the text, not as a chapter number; the source
    // clamps it to the text's length.
    player_->setTTsSource(TTsSource(currentIndex.value_or(0), text, player_->maxLength(), item));
    // This cuts off the old chapter's utterance. The new source is already set, and its starting
    // place survives because stop() does not touch it.
    if (player_->playerState() == TTsPlayerState::playing) co_await player_->stop();
    co_await player_->play();
  } catch (const std::exception& error) {
    logger().info(QStringLiteral("speech did not start: ") + QString::fromUtf8(error.what()));
  }
}
