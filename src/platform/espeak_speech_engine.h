#pragma once
// The speech engine on espeak-ng in retrieval mode: espeak synthesises on its own
// thread into buffers that a speech output plays, and the events it reports with
// the audio are held back until the output has played up to them.

#include "platform/speech_engine.h"
#include "platform/speech_output.h"

#include <QAudioFormat>
#include <QIODevice>
#include <QTimer>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace platform {

// One event of an utterance, placed in the played stream.
struct SpeechMark {
  enum class Kind { word, end };
  Kind kind = Kind::word;
  quint64 id = 0;
  qint64 at = 0;  // byte of the played stream; before it is placed: byte of its chunk
  int start = 0;  // UTF-16 offsets in the utterance
  int end = 0;
};

// The PCM stream the output pulls: synthesised chunks in order, silence between them.
// Filled from espeak's thread, read by the output's; marks are placed once their
// chunk's bytes have been handed over.
class SpeechFeed final : public QIODevice {
  Q_OBJECT

 public:
  struct Chunk {
    quint64 id = 0;
    QByteArray pcm;
    std::vector<SpeechMark> marks;  // `at` relative to the chunk
  };

  SpeechFeed();
  void push(Chunk chunk);
  // Drops the queued chunks and placed marks of the ids in `ids`.
  void drop(const std::set<quint64>& ids);
  // Takes the placed marks at or before `playedBytes`, in order.
  std::vector<SpeechMark> due(qint64 playedBytes);
  // Utterances whose first audio has been handed to the output since the last call,
  // with the steady-clock time (ns) it was handed over.
  std::vector<std::pair<quint64, qint64>> started();
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override;

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  mutable std::mutex mutex_;
  std::deque<Chunk> chunks_;
  qint64 chunkRead_ = 0;
  qint64 handed_ = 0;
  std::deque<SpeechMark> placed_;
  std::vector<std::pair<quint64, qint64>> started_;
  quint64 lastStarted_ = 0;
};

class EspeakSpeechEngine final : public SpeechEngine {
  Q_OBJECT

 public:
  // `output` null: the sound device's, or a paced silent one without a device.
  explicit EspeakSpeechEngine(std::unique_ptr<SpeechOutput> output = nullptr);
  ~EspeakSpeechEngine() override;

  bool ready() const { return sampleRate_ > 0; }
  QStringList languages() const override;
  QStringList voices() const override;
  void setVolume(double volume) override;
  void setRate(double rate) override;
  void setPitch(double pitch) override;
  bool speak(const QString& text, quint64 id) override;
  void stop() override;

  // Sets espeak up in retrieval mode with the "cmn" voice, once per process; its sample
  // rate, 0 when it cannot be.
  static int initializeOnce();
  // The espeak rate (words a minute) for a rate of 0..1.
  static int wordsPerMinute(double rate);
  // What espeak is given of a text: the text without what it cannot read (replacement
  // characters, controls, unpaired surrogates; a line break or tab becomes a space), and
  // for each code point of it the UTF-16 offset it came from, the text's length at the end.
  struct Readable {
    QString text;
    std::vector<int> offsets;
  };
  static Readable readable(const QString& text);

 private:
  static int onSynth(short* wav, int samples, void* events);
  void deliver();
  void startOutput();

  int sampleRate_ = 0;
  QAudioFormat format_;
  SpeechFeed feed_;
  std::unique_ptr<SpeechOutput> output_;
  QTimer deliverTimer_;
  bool outputStarted_ = false;
  std::set<quint64> pending_;  // taken and not yet ended or cancelled
};

}  // namespace platform
