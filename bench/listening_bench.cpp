// Speech must stream: from a speak request (or a seek) to the first audio handed to
// the output may take no longer than espeak's own first callback plus one output
// period. Run BM_BareEspeakFirstCallback first: the engine takes espeak's callback over.
// An audio-book chapter from its answer to the first position at or past its saved
// progress, against a bare QMediaPlayer doing the same on the same file; and the
// follow-along values of a 5,000-character chapter against the moment the fake
// engine says each word was heard.

#include "common/services/history_service.h"
#include "common/services/storage_service.h"
#include "common/utils/player/extend_audio_handler.h"
#include "common/utils/player/fake_players.h"
#include "common/utils/player/player_manager.h"
#include "common/utils/tools/detached.h"
#include "platform/espeak_speech_engine.h"
#include "platform/qt_audio_player.h"
#include "platform/services.h"
#include "sample_service.h"

#include <espeak-ng/speak_lib.h>

#include <benchmark/benchmark.h>

#include <QAudioOutput>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QTemporaryDir>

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

// --- audio book ---------------------------------------------------------------

constexpr qint64 kSavedMs = 3000;

// The sample service's free chapter of the audio book, and a private preferences store.
struct AudioBookFile {
  AudioBookFile() {
    qputenv("HOME", home.path().toUtf8());
    sample::ServiceOptions options;
    options.speech = false;  // tones of the same layout: the file, not espeak, is timed
    service = std::make_unique<sample::SampleService>(options);
    service->start();
    url = QUrl(QString::fromStdString(service->root("static")) + QStringLiteral("files/4001/400101/400101.wav"));
  }
  QTemporaryDir home;
  std::unique_ptr<sample::SampleService> service;
  QUrl url;
};

AudioBookFile& audioBookFile() {
  static AudioBookFile file;
  return file;
}

// The same file under a new address each time: a player given its current source
// again would not load it again.
QUrl freshUrl(QUrl url) {
  static int n = 0;
  url.setQuery(QStringLiteral("take=") + QString::number(++n));
  return url;
}

template <typename Done>
bool spin(Done done) {
  QElapsedTimer limit;
  limit.start();
  while (!done()) {
    if (limit.elapsed() > 30000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return true;
}

void BM_BareMediaPlayerToSavedPosition(benchmark::State& state) {
  const QUrl url = audioBookFile().url;
  platform::selectMediaBackend();
  QMediaPlayer player;
  QAudioOutput output;
  player.setAudioOutput(&output);
  for (auto _ : state) {
    player.stop();
    const QUrl fresh = freshUrl(url);
    QElapsedTimer timer;
    timer.start();
    player.setSource(fresh);
    if (!spin([&] { return player.isSeekable() || player.error() != QMediaPlayer::NoError; }) ||
        player.error() != QMediaPlayer::NoError) {
      state.SkipWithError("the file does not play");
      return;
    }
    player.setPosition(kSavedMs);
    player.play();
    if (!spin([&] { return player.position() >= kSavedMs; })) {
      state.SkipWithError("the position never reached the saved progress");
      return;
    }
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
  }
  player.stop();
}
BENCHMARK(BM_BareMediaPlayerToSavedPosition)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AudioHandlerAnswerToSavedPosition(benchmark::State& state) {
  const QUrl url = audioBookFile().url;
  QCoro::waitFor(StorageService::init());
  platform::QtAudioPlayer* audio = nullptr;
  PlayerManager& manager = platform::Services::put(std::make_unique<PlayerManager>(
      PlayerBackends{[&audio] {
                       auto made = std::make_unique<platform::QtAudioPlayer>();
                       audio = made.get();
                       return made;
                     },
                     [] { return std::make_unique<player_testing::FakeSpeechEngine>(); }}));
  QCoro::waitFor(manager.initAudio());
  QCoro::waitFor(manager.switchToHandler(PlayerManager::kAudioHandler));
  MainSwitchHandler& handler = *manager.audioHandler();
  QPointer<PositionDataStream> positions = QCoro::waitFor(ExtendAudioHandler::positionDataStream(handler));
  qint64 position = 0;
  QObject context;
  positions->listen(&context, [&](const PositionData& p) { position = p.positionMs; });
  const QVariantMap item{{QStringLiteral("bookId"), QStringLiteral("4001")},
                         {QStringLiteral("chapterId"), QStringLiteral("400101")},
                         {QStringLiteral("bookType"), QStringLiteral("4")}};
  for (auto _ : state) {
    QCoro::waitFor(handler.stop());
    HistoryService::saveChatperReadProcess(QStringLiteral("4001"), QStringLiteral("400101"), kSavedMs);
    position = 0;
    QElapsedTimer timer;
    timer.start();
    const QUrl fresh = freshUrl(url);
    // What the manager does with the chapter's answer. Until the new source plays the
    // player may still report the place of the one before: only a playing player counts.
    detached(ExtendAudioHandler::playChapter(handler, item, std::nullopt, std::nullopt, fresh),
             QStringLiteral("play the chapter"));
    if (!spin([&] { return audio->playing() && position >= kSavedMs; })) {
      state.SkipWithError("the position never reached the saved progress");
      break;
    }
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
  }
  QCoro::waitFor(handler.stop());
  platform::Services::reset();
}
BENCHMARK(BM_AudioHandlerAnswerToSavedPosition)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- follow-along --------------------------------------------------------------

// A chapter of 5,000 characters in paragraphs of 80 to 200.
QString followAlongChapter() {
  QString text;
  quint32 seed = 5000;
  while (text.size() < 5000) {
    seed = seed * 1664525u + 1013904223u;
    const int n = 80 + static_cast<int>((seed >> 8) % 121);
    for (int i = 0; i < n - 2; ++i) text += QChar(0x4e00 + static_cast<int>((seed >> (i % 16)) % 2000));
    text += QStringLiteral("。\n");
  }
  text.truncate(5000);
  return text;
}

// Each word (two characters, 500 ms of audio at 4 a second) is "heard" on the fake
// engine's clock; its follow-along value must reach the listener no later than 50 ms
// after that and never show a place not yet heard.
void BM_FollowAlongWordsOfAChapter(benchmark::State& state) {
  QCoro::waitFor(StorageService::init());
  player_testing::FakeSpeechEngine* engine = nullptr;
  PlayerManager& manager = platform::Services::put(
      std::make_unique<PlayerManager>(PlayerBackends{[] { return std::make_unique<player_testing::FakeAudioPlayer>(); },
                                                     [&engine] {
                                                       auto made = std::make_unique<player_testing::FakeSpeechEngine>();
                                                       engine = made.get();
                                                       return made;
                                                     }}));
  QCoro::waitFor(manager.initAudio());
  const QString text = followAlongChapter();
  QList<ChapterInfo> chapters{ChapterInfo{.chapterId = QStringLiteral("c1")}};
  const QVariantMap playlist{{QStringLiteral("bookId"), QStringLiteral("b1")},
                             {QStringLiteral("bookType"), QStringLiteral("2")},
                             {QStringLiteral("list"), QVariant::fromValue(chapters)}};
  QPointer<IndexChangedStream> stream = QCoro::waitFor(ExtendAudioHandler::indexChangedStream(*manager.audioHandler()));
  int heard = 0;         // chapter offset heard so far
  qint64 heardAtNs = 0;  // when the last word was heard
  qint64 latestNs = 0;   // the longest wait of a value behind its word
  int early = 0;         // values ahead of what was heard
  int shown = 0;
  QElapsedTimer clock;
  clock.start();
  QObject context;
  stream->listen(&context, [&](const IndexChanged& c) {
    if (c.offset() > heard) ++early;
    if (c.offset() == heard && c.offset() > shown) {
      shown = c.offset();
      latestNs = std::max(latestNs, clock.nsecsElapsed() - heardAtNs);
    }
  });
  for (auto _ : state) {
    heard = 0;
    shown = 0;
    latestNs = 0;
    early = 0;
    detached(manager.initPlaylistAndPlay(PlayerManager::kSpeechHandler, 0, playlist, text, 0),
             QStringLiteral("listen"));
    while (heard < text.size()) {
      if (!spin([&] { return engine && !engine->spoken.empty(); })) break;
      const player_testing::FakeSpeechEngine::Utterance u = engine->spoken.back();
      for (int at = 0; at < u.text.size();) {
        const int end = std::min<int>(at + 2, u.text.size());
        heard += end - at;
        heardAtNs = clock.nsecsElapsed();
        engine->word(u.id, at, end);
        at = end;
      }
      const size_t before = engine->spoken.size();
      engine->finish(u.id);
      if (heard < text.size() && !spin([&] { return engine->spoken.size() > before; })) break;
    }
    if (shown != text.size()) {
      state.SkipWithError("the follow-along values stopped before the end of the chapter");
      break;
    }
  }
  state.counters["latest_ms"] = static_cast<double>(latestNs) / 1e6;
  state.counters["early"] = early;
  platform::Services::reset();
}
BENCHMARK(BM_FollowAlongWordsOfAChapter)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
