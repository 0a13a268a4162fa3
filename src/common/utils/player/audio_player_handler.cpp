/*
 * Plays one chapter at a time through the platform player and mirrors it into the handler's
 * streams: state, item, queue, position and, for timed text, the spoken place. Player signals
 * drive the publishing, the saving of progress and the move to the next chapter at the end. Each
 * playChapter() and stop() raises generation_, and work that resumes after a wait compares its own
 * number with it before going on. A chapter that fails is passed over once; a second failure in a
 * row stops playback.
 */
#include "common/utils/player/audio_player_handler.h"

#include "common/services/history_service.h"
#include "common/utils/player/extend_audio_handler.h"
#include "common/utils/player/player_manager.h"
#include "common/utils/tools/detached.h"
#include "common/utils/tools/overlay_manager.h"
#include "common/utils/tools/tips.h"
#include "common/utils/turn/text/listen_formatter.h"
#include "data/entities/book_type.h"
#include "platform/logger.h"

#include <QPointer>

namespace {

// All three are needed to turn a time into a place in the text. If one is missing, the chapter is
// handled as plain audio and its progress is counted in milliseconds.
bool isTimedText(const MediaItem& item, const std::vector<PositionPageDirectory>& directory) {
  return item.bookType() == BookType::listeningText && item.extras.contains(QStringLiteral("data")) &&
         !directory.empty();
}

}  // namespace

AudioPlayerHandler::AudioPlayerHandler(std::unique_ptr<platform::AudioPlayer> player, QObject* parent)
    : BaseAudioHandler(parent), player_(std::move(player)), indexChanged_(this), positions_(PositionData{}, this) {
  // The unique_ptr is the sole owner; a QObject parent would delete the player a second time.
  player_->setParent(nullptr);
  connect(player_.get(), &platform::AudioPlayer::playbackEvent, this, &AudioPlayerHandler::onPlaybackEvent);
  connect(player_.get(), &platform::AudioPlayer::durationChanged, this, [this](qint64 ms) {
    // The length is known only after the source is opened, so the item already published is sent
    // again with it. With an empty queue there is no item to complete.
    QList<MediaItem> items = queue().value();
    if (items.isEmpty()) return;
    items.first().durationMs = ms;
    queue().add(items);
    mediaItem().add(items.first());
    positions_.add(PositionData{player_->position(), ms});
  });
  connect(player_.get(), &platform::AudioPlayer::positionChanged, this, &AudioPlayerHandler::onPosition);
  connect(player_.get(), &platform::AudioPlayer::errorOccurred, this, [this](const QString& message) {
    logger().info(QStringLiteral("audio: ") + message);
    // Also once a chapter plays: a file that stops decoding halfway.
    if (player_->hasSource()) chapterFailed(generation_);
  });
  publishState();
}

// Sends a full snapshot read from the player. failure_ is part of it, so an error stays visible
// through later updates until playChapter() clears it.
void AudioPlayerHandler::publishState() {
  PlaybackState state;
  const bool playing = player_->playing();
  state.controls = {MediaControl::skipToPrevious, playing ? MediaControl::pause : MediaControl::play,
                    MediaControl::skipToNext, MediaControl::stop};
  state.systemActions = {MediaAction::seek, MediaAction::seekForward, MediaAction::seekBackward};
  // Positions in `controls` above: 0 is previous, 1 is play or pause and 3 is stop; next, at 2, is
  // left out of the compact view.
  state.androidCompactActionIndices = {0, 1, 3};
  state.processingState = player_->processingState();
  state.playing = playing;
  state.updatePosition = player_->position();
  state.bufferedPosition = player_->bufferedPosition();
  state.speed = player_->speed();
  state.queueIndex = 0;
  state.errorMessage = failure_;
  publish(state);
}

// One broken chapter can arrive here twice, from the player's error signal and from the catch in
// playChapter(); failedGeneration_ lets only the first through. A number that is no longer current
// belongs to a chapter already left and is ignored.
void AudioPlayerHandler::chapterFailed(quint64 generation) {
  if (generation != generation_ || failedGeneration_ == generation) return;
  failedGeneration_ = generation;
  const std::optional<MediaItem>& item = mediaItem().value();
  failure_ = QStringLiteral("本章音频无法播放");
  publishState();
  Tips::tip(QStringLiteral("提示"),
            (item ? item->title + QStringLiteral("：") : QString()) + QStringLiteral("音频无法播放"));
  // One chapter that does not play is passed over, as at its end; a second in a row stops.
  if (pastFailure_ || !PlayerManager::getInstance().hasNext()) return;
  // The handler comes in as a parameter, not a capture: a coroutine keeps its parameters, while
  // captures would go with this local lambda when the function returns.
  auto skipping = [](QPointer<AudioPlayerHandler> self) -> QCoro::Task<> {
    // playChapter() copies this flag into pastFailure_. If chapter 5 fails, chapter 6 starts with
    // pastFailure_ set; should 6 fail as well, chapterFailed() returns before it skips again.
    self->skippingPastFailure_ = true;
    co_await PlayerManager::getInstance().skipToNext();
    // The next chapter has started (or was refused): later starts are the listener's own.
    if (self) self->skippingPastFailure_ = false;
  };
  detached(skipping(QPointer<AudioPlayerHandler>(this)), QStringLiteral("next chapter"));
}

void AudioPlayerHandler::onPlaybackEvent() {
  publishState();
  const bool completed = player_->processingState() == platform::AudioProcessingState::completed;
  // The end of a chapter that really played; an error has already cleared `playing`.
  if (completed && !completedSeen_ && player_->playing() && PlayerManager::getInstance().hasNext()) {
    // Set before the skip, since the player may report `completed` several times for one ending
    // and each report would skip another chapter. It is cleared once the player leaves that state.
    completedSeen_ = true;
    detached(PlayerManager::getInstance().skipToNext(), QStringLiteral("next chapter"));
  }
  if (!completed) completedSeen_ = false;
}

void AudioPlayerHandler::onPosition(qint64 ms) {
  // While the published state is not playing, each change of position is published too, so that a
  // seek in a paused chapter shows.
  if (!playbackState().value().playing) publishState();
  const std::optional<qint64> duration = player_->duration();
  positions_.add(PositionData{ms, duration.value_or(0)});
  if (!player_->hasSource()) return;
  const std::optional<MediaItem>& item = mediaItem().value();
  if (!item) return;
  // Progress is saved only during playback, so positions reported while a chapter is being loaded
  // or is paused do not overwrite the stored place.
  if (player_->playing() && player_->processingState() != platform::AudioProcessingState::idle) {
    HistoryService::saveChatperReadProcess(item->bookId(), item->id,
                                           progressValue(*item, ms, duration.value_or(0), directory_));
  }
  if (isTimedText(*item, directory_) && duration) {
    indexChanged_.add(
        timedTextIndex(*item, item->extras.value(QStringLiteral("data")).toString(), ms, *duration, directory_));
  }
}

double AudioPlayerHandler::progressValue(const MediaItem& item, qint64 positionMs, qint64 durationMs,
                                         const std::vector<PositionPageDirectory>& directory) {
  if (!isTimedText(item, directory)) return static_cast<double>(positionMs);
  // The novel reader keeps a character offset under this key: store the spoken place.
  const IndexChanged at =
      timedTextIndex(item, item.extras.value(QStringLiteral("data")).toString(), positionMs, durationMs, directory);
  return at.offset();
}

// The counterpart of progressValue(), and both must agree on the unit. For plain audio a stored
// 61500 starts at 61500 ms; for timed text the stored number is a character offset, which the
// directory turns into a time. There a given currentIndex goes before the stored place.
qint64 AudioPlayerHandler::startPosition(const MediaItem& item, std::optional<int> currentIndex,
                                         const std::vector<PositionPageDirectory>& directory) {
  if (isTimedText(item, directory)) {
    const int offset =
        currentIndex ? *currentIndex : static_cast<int>(HistoryService::getChatperReadProcess(item.bookId(), item.id));
    return ListenFormatter::findPositionByOffset(offset, directory);
  }
  return static_cast<qint64>(HistoryService::getChatperReadProcess(item.bookId(), item.id));
}

QCoro::Task<> AudioPlayerHandler::play() {
  player_->play();
  co_return;
}

QCoro::Task<> AudioPlayerHandler::pause() {
  player_->pause();
  co_return;
}

QCoro::Task<> AudioPlayerHandler::seek(qint64 ms) { co_await player_->seek(ms); }

QCoro::Task<> AudioPlayerHandler::stop() {
  // A playChapter() still waiting for its source or seek now finds its number outdated and
  // returns; otherwise it would start the sound after the stop.
  ++generation_;
  player_->stop();
  OverlayManager::removeOverlay(OverlayKey::music);
  co_await BaseAudioHandler::stop();
}

QCoro::Task<> AudioPlayerHandler::skipToNext() { co_await PlayerManager::getInstance().skipToNext(); }
QCoro::Task<> AudioPlayerHandler::skipToPrevious() { co_await PlayerManager::getInstance().skipToPrevious(); }

// Reaches the handler's extra features by name. An unknown name gives an invalid QVariant, not an
// error.
QCoro::Task<QVariant> AudioPlayerHandler::customAction(QString name, QVariantMap extras) {
  if (name == QLatin1String("playChapter")) {
    const QVariant index = extras.value(QStringLiteral("currentIndex"));
    const QVariant data = extras.value(QStringLiteral("data"));
    const QVariant marks = extras.value(QStringLiteral("positionPageDirectory"));
    // Detached, so the caller is answered without waiting for the source to open. Null or invalid
    // entries become nullopt, which playChapter() tells apart from a real 0 or an empty text.
    detached(playChapter(extras.value(QStringLiteral("bookInfo")).toMap(),
                         index.isNull() || !index.isValid() ? std::nullopt : std::optional<int>(index.toInt()),
                         data.isNull() || !data.isValid() ? std::nullopt : std::optional<QString>(data.toString()),
                         marks.canConvert<std::vector<PositionPageDirectory>>()
                             ? std::optional(marks.value<std::vector<PositionPageDirectory>>())
                             : std::nullopt,
                         extras.value(QStringLiteral("uri")).toUrl()),
             QStringLiteral("audio of a chapter"));
    co_return QVariant();
  }
  // The streams are members of this handler; a QPointer lets the receiver notice when they are
  // gone with it.
  if (name == QLatin1String("positionDataStream"))
    co_return QVariant::fromValue(QPointer<PositionDataStream>(&positions_));
  if (name == QLatin1String("indexChangedStream"))
    co_return QVariant::fromValue(QPointer<IndexChangedStream>(&indexChanged_));
  if (name == QLatin1String("hasNext")) co_return QVariant(PlayerManager::getInstance().hasNext());
  if (name == QLatin1String("hasPrevious")) co_return QVariant(PlayerManager::getInstance().hasPrevious());
  co_return QVariant();
}

QCoro::Task<> AudioPlayerHandler::playChapter(QVariantMap bookInfo, std::optional<int> currentIndex,
                                              std::optional<QString> data,
                                              std::optional<std::vector<PositionPageDirectory>> directory, QUrl uri) {
  // Say this call gets 4 and waits in setSource() when another chapter starts as 5: on resuming, 4
  // differs from 5 and the call returns without seeking or playing.
  const quint64 generation = ++generation_;
  QPointer<AudioPlayerHandler> self(this);
  failure_.clear();
  pastFailure_ = skippingPastFailure_;
  try {
    // Paused before the item changes: onPosition() saves under the current item while playing, so
    // a late position of the old audio would be stored as the new chapter's place.
    if (player_->playing()) player_->pause();
    directory_ = directory.value_or(std::vector<PositionPageDirectory>{});
    // Added before the item is made from the map, because isTimedText() looks for the text in the
    // item's extras.
    if (data) bookInfo.insert(QStringLiteral("data"), *data);
    const MediaItem item = mapToMediaItem(bookInfo);
    queue().add({item});
    mediaItem().add(item);
    positions_.add(PositionData{});
    co_await player_->setSource(uri);
    // `self` is tested first, as generation_ cannot be read once the handler is destroyed.
    if (!self || generation != generation_) co_return;
    co_await player_->seek(startPosition(item, currentIndex, directory_));
    if (!self || generation != generation_) co_return;
    player_->play();
  } catch (const std::exception& error) {
    logger().info(QStringLiteral("the chapter does not play: ") + QString::fromUtf8(error.what()));
    // An error of a chapter already left is passed on as well; chapterFailed() drops it by its
    // number.
    if (self) chapterFailed(generation);
  }
}
