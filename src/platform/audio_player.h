#pragma once
// An audio player with one source at a time (a file or an http(s) address): play,
// pause, seek, stop and volume, with its position, duration and processing state.
// `playing` is the listener's intent, as media controls show it: it stays true
// when the media reaches its end (processing state completed) and turns false on
// pause, stop and on an error. Positions are reported while playing every
// duration / 800, kept between 16 and 200 ms, and at every change of state.

#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace platform {

enum class AudioProcessingState { idle, loading, buffering, ready, completed };

// A source that cannot be opened or decoded, or an address the player refuses.
class AudioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AudioPlayer : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Replaces the source; answers once the media is loaded, throws AudioError when it
  // cannot be. Only file, http and https addresses are taken.
  virtual QCoro::Task<> setSource(QUrl url) = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  // Stops and rewinds; the source stays.
  virtual void stop() = 0;
  // Answers once the position has moved. A seek asked before the media can seek is
  // kept and made as soon as it can, never dropped.
  virtual QCoro::Task<> seek(qint64 ms) = 0;
  virtual void setVolume(double volume) = 0;

  virtual bool playing() const = 0;
  virtual AudioProcessingState processingState() const = 0;
  virtual qint64 position() const = 0;
  virtual qint64 bufferedPosition() const = 0;
  // None while unknown.
  virtual std::optional<qint64> duration() const = 0;
  virtual bool hasSource() const = 0;
  virtual double speed() const { return 1.0; }

  // The interval at which positions are reported while playing.
  static int positionIntervalMs(std::optional<qint64> durationMs);
  // Whether the player may be given `url`.
  static bool acceptsUrl(const QUrl& url);

 signals:
  // `playing` or the processing state changed.
  void playbackEvent();
  void positionChanged(qint64 ms);
  void durationChanged(qint64 ms);
  void errorOccurred(const QString& message);
};

using AudioPlayerFactory = std::function<std::unique_ptr<AudioPlayer>()>;

// Qt Multimedia on its GStreamer back end.
std::unique_ptr<AudioPlayer> makeAudioPlayer();

}  // namespace platform
