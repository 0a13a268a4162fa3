/*
 * Chooses between two ways to consume a source of PCM and report the bytes played. Without a
 * default device, a timer reads and discards as many bytes as the elapsed time is worth; otherwise
 * a QAudioSink pulls from the source and its processed time is converted to bytes.
 */
#include "platform/speech_output.h"

#include "platform/clock.h"
#include "platform/qt_audio_player.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

namespace platform {

namespace {
constexpr int kPullMs = 10;
}

std::unique_ptr<SpeechOutput> SpeechOutput::make() {
  selectMediaBackend();
  if (QMediaDevices::defaultAudioOutput().isNull()) return std::make_unique<PacedSilentOutput>();
  return std::make_unique<SinkOutput>();
}

PacedSilentOutput::PacedSilentOutput() { connect(&timer_, &QTimer::timeout, this, &PacedSilentOutput::pull); }

void PacedSilentOutput::start(QIODevice* source, const QAudioFormat& format) {
  source_ = source;
  format_ = format;
  startedMs_ = Clock::monotonicMs();
  played_ = 0;
  timer_.start(Clock::timerMs(kPullMs));
}

void PacedSilentOutput::stop() {
  timer_.stop();
  source_ = nullptr;
}

// The amount due is counted from the start, not per tick, so a late tick catches up. At 16000 Hz,
// 16-bit mono, 10 ms are worth 320 bytes.
void PacedSilentOutput::pull() {
  if (!source_) return;
  const qint64 due = format_.bytesForDuration((Clock::monotonicMs() - startedMs_) * 1000);
  const qint64 frame = format_.bytesPerFrame();
  // Rounded down to whole frames, so no sample is split between reads.
  qint64 wanted = (due - played_) / frame * frame;
  QByteArray scratch;
  while (wanted > 0) {
    scratch.resize(static_cast<int>(std::min<qint64>(wanted, 64 * 1024)));
    const qint64 got = source_->read(scratch.data(), scratch.size());
    // A source with nothing to give leaves played_ behind, and later ticks ask for the shortfall
    // again.
    if (got <= 0) break;
    played_ += got;
    wanted -= got;
  }
}

SinkOutput::SinkOutput() = default;

SinkOutput::~SinkOutput() { stop(); }

void SinkOutput::start(QIODevice* source, const QAudioFormat& format) {
  stop();
  format_ = format;
  sink_ = new QAudioSink(QMediaDevices::defaultAudioOutput(), format, this);
  sink_->setBufferSize(format.bytesForDuration(100 * 1000));
  sink_->start(source);
}

void SinkOutput::stop() {
  if (!sink_) return;
  sink_->stop();
  delete sink_;
  sink_ = nullptr;
}

qint64 SinkOutput::playedBytes() const { return sink_ ? format_.bytesForDuration(sink_->processedUSecs()) : 0; }

}  // namespace platform
