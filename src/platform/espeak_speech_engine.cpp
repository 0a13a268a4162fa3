#include "platform/espeak_speech_engine.h"

#include <espeak-ng/speak_lib.h>

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace platform {

namespace {

constexpr int kDeliverMs = 10;
constexpr int kBufferMs = 40;  // espeak hands audio over in pieces this long: speech streams

// What espeak's thread needs of the engine. espeak keeps global state, so one engine
// at a time owns it.
struct SynthState {
  std::mutex mutex;
  SpeechFeed* feed = nullptr;
  int rate = 22050;
  std::set<quint64> cancelled;
  struct Utterance {
    std::vector<int> offsets;
    qint64 samples = 0;
  };
  std::map<quint64, Utterance> utterances;
};

SynthState& synth() {
  static SynthState state;
  return state;
}

int toUtf16(const std::vector<int>& offsets, int codePoint) {
  if (offsets.empty()) return 0;
  return offsets[static_cast<size_t>(std::clamp<int>(codePoint, 0, static_cast<int>(offsets.size()) - 1))];
}

}  // namespace

// Unbuffered: a buffered device would read 16 KiB ahead, holding new speech back for 370 ms.
SpeechFeed::SpeechFeed() { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }

void SpeechFeed::push(Chunk chunk) {
  std::lock_guard lock(mutex_);
  chunks_.push_back(std::move(chunk));
}

void SpeechFeed::drop(const std::set<quint64>& ids) {
  std::lock_guard lock(mutex_);
  while (!chunks_.empty() && ids.count(chunks_.front().id)) {
    chunks_.pop_front();
    chunkRead_ = 0;
  }
  std::erase_if(chunks_, [&](const Chunk& c) { return ids.count(c.id) > 0; });
  std::erase_if(placed_, [&](const SpeechMark& m) { return ids.count(m.id) > 0; });
}

std::vector<SpeechMark> SpeechFeed::due(qint64 playedBytes) {
  std::lock_guard lock(mutex_);
  std::vector<SpeechMark> out;
  while (!placed_.empty() && placed_.front().at <= playedBytes) {
    out.push_back(placed_.front());
    placed_.pop_front();
  }
  return out;
}

std::vector<std::pair<quint64, qint64>> SpeechFeed::started() {
  std::lock_guard lock(mutex_);
  return std::exchange(started_, {});
}

qint64 SpeechFeed::bytesAvailable() const { return 1 << 20; }

qint64 SpeechFeed::readData(char* data, qint64 maxSize) {
  std::lock_guard lock(mutex_);
  qint64 done = 0;
  while (done < maxSize && !chunks_.empty()) {
    Chunk& chunk = chunks_.front();
    if (chunkRead_ == 0) {
      for (SpeechMark mark : chunk.marks) {
        mark.at += handed_;
        placed_.push_back(mark);
      }
      if (chunk.id != lastStarted_) {
        lastStarted_ = chunk.id;
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        started_.emplace_back(chunk.id, std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
      }
    }
    const qint64 n = std::min<qint64>(maxSize - done, chunk.pcm.size() - chunkRead_);
    std::copy_n(chunk.pcm.constData() + chunkRead_, n, data + done);
    done += n;
    chunkRead_ += n;
    handed_ += n;
    if (chunkRead_ >= chunk.pcm.size()) {
      chunks_.pop_front();
      chunkRead_ = 0;
    }
  }
  // Silence between utterances keeps the output's clock running, so marks placed
  // later are still measured on it.
  const qint64 silence = (maxSize - done) & ~qint64(1);
  std::fill_n(data + done, silence, 0);
  handed_ += silence;
  return done + silence;
}

int EspeakSpeechEngine::initializeOnce() {
  // espeak keeps one synthesis thread per initialisation, and two of them deadlock.
  static const int rate = [] {
    const int r = espeak_Initialize(AUDIO_OUTPUT_RETRIEVAL, kBufferMs, nullptr, espeakINITIALIZE_DONT_EXIT);
    return r > 0 && espeak_SetVoiceByName("cmn") == EE_OK ? r : 0;
  }();
  return rate;
}

EspeakSpeechEngine::EspeakSpeechEngine(std::unique_ptr<SpeechOutput> output) : output_(std::move(output)) {
  sampleRate_ = initializeOnce();
  if (sampleRate_ <= 0) return;
  espeak_SetSynthCallback(
      [](short* wav, int samples, espeak_EVENT* events) { return EspeakSpeechEngine::onSynth(wav, samples, events); });
  {
    std::lock_guard lock(synth().mutex);
    synth().feed = &feed_;
    synth().rate = sampleRate_;
  }
  format_.setSampleRate(sampleRate_);
  format_.setChannelCount(1);
  format_.setSampleFormat(QAudioFormat::Int16);
  connect(&deliverTimer_, &QTimer::timeout, this, &EspeakSpeechEngine::deliver);
  setRate(0.5);
}

void EspeakSpeechEngine::startOutput() {
  if (outputStarted_) return;
  outputStarted_ = true;
  // Made on the first utterance: the sound device is not looked for before anything speaks.
  if (!output_) output_ = SpeechOutput::make();
  output_->start(&feed_, format_);
  deliverTimer_.start(kDeliverMs);
}

EspeakSpeechEngine::~EspeakSpeechEngine() {
  if (!ready()) return;
  {
    std::lock_guard lock(synth().mutex);
    for (quint64 id : pending_) synth().cancelled.insert(id);
  }
  espeak_Cancel();
  espeak_Synchronize();
  {
    std::lock_guard lock(synth().mutex);
    synth().feed = nullptr;
    synth().utterances.clear();
    synth().cancelled.clear();
  }
  if (output_) output_->stop();
}

int EspeakSpeechEngine::onSynth(short* wav, int samples, void* rawEvents) {
  auto* events = static_cast<espeak_EVENT*>(rawEvents);
  const quint64 id = events ? static_cast<quint64>(reinterpret_cast<quintptr>(events->user_data)) : 0;
  std::lock_guard lock(synth().mutex);
  SynthState& state = synth();
  // Returning 1 aborts the synthesis of a cancelled utterance.
  if (!state.feed || state.cancelled.erase(id)) return 1;
  auto found = state.utterances.find(id);
  if (found == state.utterances.end()) return 1;
  SynthState::Utterance& utterance = found->second;
  SpeechFeed::Chunk chunk;
  chunk.id = id;
  if (wav && samples > 0) chunk.pcm = QByteArray(reinterpret_cast<const char*>(wav), samples * 2);
  bool ended = false;
  for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
    if (e->type == espeakEVENT_WORD) {
      const qint64 sample = static_cast<qint64>(e->audio_position) * state.rate / 1000;
      SpeechMark mark;
      mark.id = id;
      mark.at = std::clamp<qint64>(sample - utterance.samples, 0, std::max(samples, 0)) * 2;
      // espeak counts code points from 1; the caller counts UTF-16 units from 0.
      mark.start = toUtf16(utterance.offsets, e->text_position - 1);
      mark.end = toUtf16(utterance.offsets, e->text_position - 1 + e->length);
      chunk.marks.push_back(mark);
    } else if (e->type == espeakEVENT_MSG_TERMINATED) {
      ended = true;
    }
  }
  if (ended) {
    SpeechMark mark;
    mark.kind = SpeechMark::Kind::end;
    mark.id = id;
    mark.at = chunk.pcm.size();
    chunk.marks.push_back(mark);
    state.utterances.erase(found);
  } else {
    utterance.samples += std::max(samples, 0);
  }
  if (!chunk.pcm.isEmpty() || !chunk.marks.empty()) state.feed->push(std::move(chunk));
  return 0;
}

void EspeakSpeechEngine::deliver() {
  for (auto [id, handedNs] : feed_.started()) {
    if (pending_.count(id)) emit firstAudioWritten(id, handedNs);
  }
  for (const SpeechMark& mark : feed_.due(output_->playedBytes())) {
    if (!pending_.count(mark.id)) continue;
    if (mark.kind == SpeechMark::Kind::word) {
      emit progress(mark.id, mark.start, mark.end, QString());
    } else {
      pending_.erase(mark.id);
      emit completed(mark.id);
    }
  }
}

QStringList EspeakSpeechEngine::languages() const {
  QStringList out;
  if (!ready()) return out;
  for (const espeak_VOICE** v = espeak_ListVoices(nullptr); v && *v; ++v) {
    const char* langs = (*v)->languages;
    // Each entry: a priority byte, then a zero-ended name; the list ends with a zero.
    while (langs && *langs) {
      const QString name = QString::fromUtf8(langs + 1);
      if (!out.contains(name)) out << name;
      langs += 1 + qstrlen(langs + 1) + 1;
    }
  }
  return out;
}

QStringList EspeakSpeechEngine::voices() const {
  QStringList out;
  if (!ready()) return out;
  for (const espeak_VOICE** v = espeak_ListVoices(nullptr); v && *v; ++v) out << QString::fromUtf8((*v)->name);
  return out;
}

void EspeakSpeechEngine::setVolume(double volume) {
  if (ready()) espeak_SetParameter(espeakVOLUME, static_cast<int>(std::clamp(volume, 0.0, 2.0) * 100), 0);
}

int EspeakSpeechEngine::wordsPerMinute(double rate) {
  // Measured on the "cmn" voice: 290 words a minute speak about 4 characters a second.
  return static_cast<int>(80 + std::clamp(rate, 0.0, 1.0) * 420);
}

void EspeakSpeechEngine::setRate(double rate) {
  if (ready()) espeak_SetParameter(espeakRATE, wordsPerMinute(rate), 0);
}

void EspeakSpeechEngine::setPitch(double pitch) {
  if (ready()) espeak_SetParameter(espeakPITCH, static_cast<int>(std::clamp(pitch * 50, 0.0, 100.0)), 0);
}

EspeakSpeechEngine::Readable EspeakSpeechEngine::readable(const QString& text) {
  // espeak reads freed memory on some of these (a U+FFFD among letters of a badly
  // decoded file): it gets only letters, marks and spaces.
  Readable out;
  out.text.reserve(text.size());
  out.offsets.reserve(static_cast<size_t>(text.size()) + 1);
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      out.offsets.push_back(i);
      out.text += c;
      out.text += text[++i];
      continue;
    }
    if (c.isSurrogate() || c == QChar::ReplacementCharacter) continue;
    if (c.category() == QChar::Other_Control) {
      // A break between words stays one, or two words would run together.
      if (!c.isSpace()) continue;
      out.offsets.push_back(i);
      out.text += QLatin1Char(' ');
      continue;
    }
    out.offsets.push_back(i);
    out.text += c;
  }
  out.offsets.push_back(static_cast<int>(text.size()));
  return out;
}

bool EspeakSpeechEngine::speak(const QString& text, quint64 id) {
  if (!ready() || text.isEmpty()) return false;
  startOutput();
  Readable spoken = readable(text);
  if (spoken.text.trimmed().isEmpty()) {
    // Nothing to say: the utterance ends in its turn, as a silent one would.
    SpeechMark end;
    end.kind = SpeechMark::Kind::end;
    end.id = id;
    SpeechFeed::Chunk chunk;
    chunk.id = id;
    chunk.marks.push_back(end);
    feed_.push(std::move(chunk));
    pending_.insert(id);
    return true;
  }
  {
    std::lock_guard lock(synth().mutex);
    synth().utterances[id] = SynthState::Utterance{std::move(spoken.offsets), 0};
    synth().cancelled.erase(id);
  }
  const QByteArray utf8 = spoken.text.toUtf8();
  const espeak_ERROR error = espeak_Synth(utf8.constData(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                                          nullptr, reinterpret_cast<void*>(static_cast<quintptr>(id)));
  if (error != EE_OK) {
    std::lock_guard lock(synth().mutex);
    synth().utterances.erase(id);
    return false;
  }
  pending_.insert(id);
  return true;
}

void EspeakSpeechEngine::stop() {
  if (!ready()) return;
  const std::set<quint64> dropped = std::exchange(pending_, {});
  {
    // No espeak_Cancel: after one, espeak's thread idles in timed waits that hold the
    // next utterance back by tens of milliseconds. The callback's answer aborts the
    // dropped utterances instead, at their next buffer.
    std::lock_guard lock(synth().mutex);
    synth().cancelled.insert(dropped.begin(), dropped.end());
    for (quint64 id : dropped) synth().utterances.erase(id);
  }
  feed_.drop(dropped);
  for (quint64 id : dropped) emit cancelled(id);
}

std::unique_ptr<SpeechEngine> makeSpeechEngine() { return std::make_unique<EspeakSpeechEngine>(); }

}  // namespace platform
