#pragma once
// Where synthesised speech plays: it pulls 16-bit mono PCM from a source and tells
// how much of it has been played, which is the clock the speech events follow.

#include <QAudioFormat>
#include <QObject>
#include <QTimer>

#include <memory>

class QAudioSink;
class QIODevice;

namespace platform {

class SpeechOutput : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  virtual void start(QIODevice* source, const QAudioFormat& format) = 0;
  virtual void stop() = 0;
  // Bytes of the source that have been played so far.
  virtual qint64 playedBytes() const = 0;

  // The sound device's sink, or a paced silent output when there is no device.
  static std::unique_ptr<SpeechOutput> make();
};

// Plays nothing but consumes the source in real time (the clock's), so that speech
// advances as if heard.
class PacedSilentOutput final : public SpeechOutput {
  Q_OBJECT

 public:
  PacedSilentOutput();
  void start(QIODevice* source, const QAudioFormat& format) override;
  void stop() override;
  qint64 playedBytes() const override { return played_; }

 private:
  void pull();

  QTimer timer_;
  QIODevice* source_ = nullptr;
  QAudioFormat format_;
  qint64 startedMs_ = 0;
  qint64 played_ = 0;
};

// A QAudioSink on the default device, pulling from the source.
class SinkOutput final : public SpeechOutput {
  Q_OBJECT

 public:
  SinkOutput();
  ~SinkOutput() override;
  void start(QIODevice* source, const QAudioFormat& format) override;
  void stop() override;
  qint64 playedBytes() const override;

 private:
  QAudioSink* sink_ = nullptr;
  QAudioFormat format_;
};

}  // namespace platform
