/*
 * Passes playback calls to the current handler and copies that handler's state, media item and
 * queue into its own streams, so listeners stay subscribed across a switch. The constructor needs
 * at least one handler, because it follows the first at once.
 */
#include "common/utils/player/main_switch_handler.h"

MainSwitchHandler::MainSwitchHandler(std::vector<BaseAudioHandler*> handlers, QObject* parent)
    : BaseAudioHandler(parent), handlers_(std::move(handlers)), customState_(0, this) {
  for (BaseAudioHandler* h : handlers_) h->setParent(this);
  follow(current());
}

void MainSwitchHandler::follow(BaseAudioHandler* inner) {
  // Deleting the context object ends the subscriptions to the former handler, which could
  // otherwise still publish here. Each listen call then passes on the new handler's last value
  // immediately, so the outer streams change over without waiting for an event.
  delete following_;
  following_ = new QObject(this);
  inner->playbackState().listen(following_, [this](const PlaybackState& s) { playbackState().add(s); });
  inner->mediaItem().listen(following_, [this](const std::optional<MediaItem>& m) { mediaItem().add(m); });
  inner->queue().listen(following_, [this](const QList<MediaItem>& q) { queue().add(q); });
}

QCoro::Task<> MainSwitchHandler::play() { co_await current()->play(); }
QCoro::Task<> MainSwitchHandler::pause() { co_await current()->pause(); }
QCoro::Task<> MainSwitchHandler::seek(qint64 ms) { co_await current()->seek(ms); }
QCoro::Task<> MainSwitchHandler::stop() { co_await current()->stop(); }
QCoro::Task<> MainSwitchHandler::skipToNext() { co_await current()->skipToNext(); }
QCoro::Task<> MainSwitchHandler::skipToPrevious() { co_await current()->skipToPrevious(); }

QCoro::Task<QVariant> MainSwitchHandler::customAction(QString name, QVariantMap extras) {
  if (name == QLatin1String("switchToHandler")) {
    const int i = extras.value(QStringLiteral("index")).toInt();
    if (i == index_ || i < 0 || i >= static_cast<int>(handlers_.size())) co_return QVariant();
    // The running handler stops first: its playback ends and the mini player goes.
    co_await current()->stop();
    index_ = i;
    follow(current());
    // Added last, so a listener that reacts to it already finds the new handler in current().
    customState_.add(customState_.value() + 1);
    co_return QVariant();
  }
  if (name == QLatin1String("index")) co_return QVariant(index_);
  QVariant answer = co_await current()->customAction(name, extras);
  co_return answer;
}
