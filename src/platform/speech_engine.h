#pragma once
// A speech synthesis engine that speaks one utterance after another. Each
// utterance carries the caller's id; its events come back with it, so a caller
// can drop the events of an utterance it has given up. Word events arrive when
// the word's audio plays, completion when the utterance's audio has played out.
// Offsets are UTF-16 offsets into the utterance's text.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace platform {

class SpeechEngine : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  virtual QStringList languages() const = 0;
  virtual QStringList voices() const = 0;
  // 0..1.
  virtual void setVolume(double volume) = 0;
  // 0..1; 0.5 speaks about 4 Mandarin characters a second.
  virtual void setRate(double rate) = 0;
  // 1 is the voice's own pitch.
  virtual void setPitch(double pitch) = 0;
  // Queues the utterance; false when the engine cannot take it.
  virtual bool speak(const QString& text, quint64 id) = 0;
  // Drops every queued and speaking utterance; each gets cancelled.
  virtual void stop() = 0;

 signals:
  void progress(quint64 id, int start, int end, const QString& word);
  void completed(quint64 id);
  void failed(quint64 id, const QString& message);
  void cancelled(quint64 id);
  // The first audio of the utterance went to the output at `handedNs` on the steady
  // clock (std::chrono::steady_clock, in nanoseconds); for measurements.
  void firstAudioWritten(quint64 id, qint64 handedNs);
};

using SpeechEngineFactory = std::function<std::unique_ptr<SpeechEngine>()>;

// espeak-ng with the "cmn" voice; a paced silent output when there is no sound device.
std::unique_ptr<SpeechEngine> makeSpeechEngine();

}  // namespace platform
