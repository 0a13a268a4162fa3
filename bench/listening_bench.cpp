// Speech must stream: from a speak request to the first audio handed to the output
// may take no longer than espeak's own first callback plus one output period.
// Run BM_BareEspeakFirstCallback first: the engine takes espeak's callback over.

#include "platform/espeak_speech_engine.h"

#include <espeak-ng/speak_lib.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <cstring>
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

void BM_EngineSpeakToFirstAudio(benchmark::State& state) {
  // One engine for every run: espeak is set up once per process.
  static platform::EspeakSpeechEngine engine(std::make_unique<platform::PacedSilentOutput>());
  static quint64 id = 0;
  quint64 started = 0;
  QMetaObject::Connection seen =
      QObject::connect(&engine, &platform::SpeechEngine::firstAudioWritten, [&](quint64 which) { started = which; });
  for (auto _ : state) {
    ++id;
    QElapsedTimer timer;
    timer.start();
    engine.speak(QString::fromUtf8(kText), id);
    while (started != id) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    engine.stop();
  }
  QObject::disconnect(seen);
}
BENCHMARK(BM_EngineSpeakToFirstAudio)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
