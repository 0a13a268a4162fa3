// Speech must stream: from a speak request to the first audio handed to the output
// may take no longer than espeak's own first callback plus one output period.
// Run BM_BareEspeakFirstCallback first: the engine takes espeak's callback over.

#include "platform/espeak_speech_engine.h"

#include <espeak-ng/speak_lib.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>

namespace {

const char* kText =
    "今天天气很好，我们一起去公园散步，看看花草树木，听听小鸟唱歌，然后回家吃饭，休息一下，再读一本好书。"
    "夜深了，窗外的雨还在下，远处传来几声狗叫。";

std::atomic<bool> g_first{false};
std::atomic<quintptr> g_id{0};

int firstCallback(short*, int samples, espeak_EVENT* events) {
  // Only this iteration's utterance counts; the rest of it is not needed.
  if (!events || reinterpret_cast<quintptr>(events->user_data) != g_id) return 1;
  if (samples > 0) g_first = true;
  return g_first ? 1 : 0;
}

void BM_BareEspeakFirstCallback(benchmark::State& state) {
  platform::EspeakSpeechEngine::initializeOnce();
  espeak_SetParameter(espeakRATE, platform::EspeakSpeechEngine::wordsPerMinute(0.5), 0);
  espeak_SetSynthCallback(firstCallback);
  for (auto _ : state) {
    g_first = false;
    const quintptr id = ++g_id;
    const auto start = std::chrono::steady_clock::now();
    espeak_Synth(kText, std::strlen(kText) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                 reinterpret_cast<void*>(id));
    while (!g_first) std::this_thread::yield();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    espeak_Cancel();
    espeak_Synchronize();
  }
}
BENCHMARK(BM_BareEspeakFirstCallback)->UseManualTime()->Unit(benchmark::kMillisecond);

qint64 steadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// When the engine handed an utterance's first audio to its output.
class FirstAudio {
 public:
  explicit FirstAudio(platform::SpeechEngine& engine) {
    seen_ = QObject::connect(&engine, &platform::SpeechEngine::firstAudioWritten,
                             [this](quint64 id, qint64 handedNs) { handed_[id] = handedNs; });
  }
  ~FirstAudio() { QObject::disconnect(seen_); }
  // Waits a different part of an output period each time, so that requests do not
  // fall right after the output's pull, which would measure only the worst case.
  void dephase() {
    const qint64 until = steadyNs() + (++turn_ % 10) * 1'000'000;
    while (steadyNs() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  qint64 await(quint64 id) {
    while (!handed_.count(id)) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return handed_[id];
  }

 private:
  QMetaObject::Connection seen_;
  std::map<quint64, qint64> handed_;
  int turn_ = 0;
};

void BM_EngineSpeakToFirstAudio(benchmark::State& state) {
  // One engine for every run: espeak is set up once per process.
  static platform::EspeakSpeechEngine engine(std::make_unique<platform::PacedSilentOutput>());
  static quint64 id = 0;
  FirstAudio first(engine);
  for (auto _ : state) {
    ++id;
    first.dephase();
    const qint64 start = steadyNs();
    engine.speak(QString::fromUtf8(kText), id);
    state.SetIterationTime(static_cast<double>(first.await(id) - start) / 1e9);
    engine.stop();
  }
}
BENCHMARK(BM_EngineSpeakToFirstAudio)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EngineSeekToFirstAudio(benchmark::State& state) {
  // A seek while speaking: the utterance is given up and the rest of the text is
  // spoken from a later character, as the speech player does.
  static platform::EspeakSpeechEngine engine(std::make_unique<platform::PacedSilentOutput>());
  static quint64 id = 1000;
  FirstAudio first(engine);
  const QString text = QString::fromUtf8(kText);
  for (auto _ : state) {
    engine.speak(text, ++id);
    first.await(id);
    ++id;
    first.dephase();
    const qint64 start = steadyNs();
    engine.stop();
    engine.speak(text.mid(20), id);
    state.SetIterationTime(static_cast<double>(first.await(id) - start) / 1e9);
    engine.stop();
  }
}
BENCHMARK(BM_EngineSeekToFirstAudio)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
