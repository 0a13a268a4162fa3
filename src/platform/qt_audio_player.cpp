#include "platform/qt_audio_player.h"

#include "platform/clock.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPointer>

#include <QCoro/QCoroFuture>

#include <QPromise>

#include <memory>
#include <utility>

namespace platform {

namespace {

// Resumes after the next emission of `signal` (or once the sender is gone). QCoro's
// own signal awaiter is resumed through a queued call, and when the signal fires
// twice before the loop runs again (the media framework does) the second call runs
// on the finished awaiter; a one-shot connection finishing a future has no such race.
template <typename Sender, typename Signal>
QCoro::Task<> nextEmission(Sender* sender, Signal signal) {
  QFuture<void> emitted;
  {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    emitted = promise->future();
    // Only the connection holds the promise, not this frame: if the sender goes first,
    // the promise ends with it and the wait ends cancelled. Held here as well, it would
    // wait for ever, and the frames waiting on it would never be freed.
    QObject::connect(
        sender, signal, sender, [promise = std::move(promise)] { promise->finish(); }, Qt::SingleShotConnection);
  }
  co_await emitted;
}

}  // namespace

void selectMediaBackend() {
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "gstreamer");
}

QtAudioPlayer::QtAudioPlayer() {
  timer_.setSingleShot(false);
  connect(&timer_, &QTimer::timeout, this, [this] { reportPosition(false); });
}

void QtAudioPlayer::ensure() {
  if (player_) return;
  // Made on the first source: the media framework and the sound device are not touched before.
  selectMediaBackend();
  player_ = new QMediaPlayer(this);
  if (!output_) output_ = new QAudioOutput(this);
  player_->setAudioOutput(output_);
  output_->setVolume(static_cast<float>(volume_));
  connect(player_, &QMediaPlayer::mediaStatusChanged, this, &QtAudioPlayer::onStatus);
  connect(player_, &QMediaPlayer::errorOccurred, this,
          [this](QMediaPlayer::Error, const QString& message) { onError(message); });
  connect(player_, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
    armTimer();
    if (ms > 0) emit durationChanged(ms);
  });
  connect(player_, &QMediaPlayer::seekableChanged, this, [this](bool seekable) {
    if (seekable && pendingSeek_) {
      player_->setPosition(*pendingSeek_);
      pendingSeek_.reset();
      reportPosition(true);
    }
  });
}

QtAudioPlayer::~QtAudioPlayer() = default;

void QtAudioPlayer::dropPlayer() {
  if (!player_) return;
  QMediaPlayer* old = std::exchange(player_, nullptr);
  old->disconnect(this);
  old->stop();
  old->setAudioOutput(nullptr);
  // Later: this may run inside one of its signals.
  old->deleteLater();
}

QCoro::Task<> QtAudioPlayer::setSource(QUrl url) {
  if (!acceptsUrl(url))
    throw AudioError("the address is neither a local file nor http(s): " + url.toString().toStdString());
  // A source that failed leaves the framework's further errors about it on their way
  // (a missing file reports three, one by one): the next source gets a player of its
  // own, so that none of them is taken for its error.
  if (!lastError_.isEmpty()) dropPlayer();
  ensure();
  const quint64 generation = ++sourceGeneration_;
  pendingSeek_.reset();
  lastError_.clear();
  lastReported_ = -1;
  player_->setSource(url);
  setState(AudioProcessingState::loading);
  QPointer<QtAudioPlayer> self(this);
  while (true) {
    const QMediaPlayer::MediaStatus status = player_->mediaStatus();
    if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia ||
        status == QMediaPlayer::BufferingMedia)
      break;
    if (status == QMediaPlayer::InvalidMedia || !lastError_.isEmpty())
      throw AudioError("the media does not play: " + lastError_.toStdString());
    co_await nextEmission(player_, &QMediaPlayer::mediaStatusChanged);
    if (!self) throw AudioError("the player is gone");
    if (generation != sourceGeneration_) throw AudioError("the source was replaced");
  }
}

void QtAudioPlayer::play() {
  if (!hasSource() || (state_ == AudioProcessingState::idle && !lastError_.isEmpty())) {
    // A source that failed stays silent: nothing to play, and nothing looks playing.
    playing_ = false;
    emit playbackEvent();
    return;
  }
  playing_ = true;
  if (state_ == AudioProcessingState::completed) player_->setPosition(0);
  player_->play();
  armTimer();
  emit playbackEvent();
  reportPosition(true);
}

void QtAudioPlayer::pause() {
  playing_ = false;
  if (player_) player_->pause();
  timer_.stop();
  emit playbackEvent();
  reportPosition(true);
}

void QtAudioPlayer::stop() {
  playing_ = false;
  pendingSeek_.reset();
  if (player_) player_->stop();
  timer_.stop();
  emit playbackEvent();
  reportPosition(true);
}

QCoro::Task<> QtAudioPlayer::seek(qint64 ms) {
  ms = std::max<qint64>(0, ms);
  if (!player_) co_return;
  if (player_->isSeekable()) {
    player_->setPosition(ms);
    reportPosition(true);
    co_return;
  }
  pendingSeek_ = ms;
  const quint64 generation = sourceGeneration_;
  QPointer<QtAudioPlayer> self(this);
  while (self && pendingSeek_ && generation == sourceGeneration_ && lastError_.isEmpty()) {
    co_await nextEmission(player_, &QMediaPlayer::seekableChanged);
  }
}

void QtAudioPlayer::setVolume(double volume) {
  volume_ = volume;
  if (output_) output_->setVolume(static_cast<float>(volume));
}

qint64 QtAudioPlayer::position() const { return player_ ? player_->position() : 0; }

qint64 QtAudioPlayer::bufferedPosition() const {
  const std::optional<qint64> total = duration();
  return total && player_ ? static_cast<qint64>(*total * player_->bufferProgress()) : 0;
}

std::optional<qint64> QtAudioPlayer::duration() const {
  const qint64 ms = player_ ? player_->duration() : 0;
  return ms > 0 ? std::optional<qint64>(ms) : std::nullopt;
}

bool QtAudioPlayer::hasSource() const { return player_ && !player_->source().isEmpty(); }

void QtAudioPlayer::onStatus() {
  switch (player_->mediaStatus()) {
    case QMediaPlayer::NoMedia:
      setState(AudioProcessingState::idle);
      break;
    case QMediaPlayer::LoadingMedia:
      setState(AudioProcessingState::loading);
      break;
    case QMediaPlayer::StalledMedia:
    case QMediaPlayer::BufferingMedia:
      setState(AudioProcessingState::buffering);
      break;
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
      setState(AudioProcessingState::ready);
      break;
    case QMediaPlayer::EndOfMedia:
      timer_.stop();
      setState(AudioProcessingState::completed);
      break;
    case QMediaPlayer::InvalidMedia:
      onError(player_->errorString().isEmpty() ? QStringLiteral("invalid media") : player_->errorString());
      break;
  }
}

void QtAudioPlayer::onError(const QString& message) {
  lastError_ = message.isEmpty() ? QStringLiteral("playback error") : message;
  // An error leaves nothing playing, whatever the framework's own state still says.
  playing_ = false;
  pendingSeek_.reset();
  timer_.stop();
  state_ = AudioProcessingState::idle;
  emit errorOccurred(lastError_);
  emit playbackEvent();
}

void QtAudioPlayer::setState(AudioProcessingState state) {
  if (state_ == state) return;
  state_ = state;
  emit playbackEvent();
  reportPosition(true);
}

void QtAudioPlayer::reportPosition(bool always) {
  const qint64 now = position();
  Q_UNUSED(always)
  if (now == lastReported_) return;
  lastReported_ = now;
  emit positionChanged(now);
}

void QtAudioPlayer::armTimer() {
  if (!playing_) return;
  timer_.start(Clock::timerMs(positionIntervalMs(duration())));
}

}  // namespace platform
