#pragma once
// Fakes of the speech engine and the audio player. The test is their clock: it says
// when a word has been heard, when an utterance or a file has played out.

#include "common/utils/player/player_manager.h"
#include "platform/audio_player.h"
#include "platform/speech_engine.h"

#include <QList>
#include <QUrl>

#include <set>
#include <vector>

namespace player_testing {

class FakeSpeechEngine final : public platform::SpeechEngine {
 public:
  struct Utterance {
    QString text;
    quint64 id = 0;
  };

  QStringList languages() const override { return {QStringLiteral("cmn")}; }
  QStringList voices() const override { return {QStringLiteral("cmn")}; }
  void setVolume(double v) override { volume = v; }
  void setRate(double r) override { rate = r; }
  void setPitch(double p) override { pitch = p; }
  bool speak(const QString& text, quint64 id) override {
    spoken.push_back({text, id});
    pending.insert(id);
    return true;
  }
  void stop() override {
    ++stops;
    for (quint64 id : std::exchange(pending, {})) emit cancelled(id);
  }

  // The last utterance's id (0 when none).
  quint64 lastId() const { return spoken.empty() ? 0 : spoken.back().id; }
  // Heard up to the end of a word of utterance `id`, even one that was dropped.
  void word(quint64 id, int start, int end) { emit progress(id, start, end, QString()); }
  void finish(quint64 id) {
    pending.erase(id);
    emit completed(id);
  }
  void fail(quint64 id) { emit failed(id, QStringLiteral("engine error")); }

  std::vector<Utterance> spoken;
  std::set<quint64> pending;
  int stops = 0;
  double volume = 0;
  double rate = 0;
  double pitch = 0;
};

class FakeAudioPlayer final : public platform::AudioPlayer {
 public:
  QCoro::Task<> setSource(QUrl url) override {
    sources << url;
    source_ = url;
    position_ = 0;
    seekable_ = false;
    state_ = platform::AudioProcessingState::loading;
    emit playbackEvent();
    if (broken.contains(url)) {
      playing_ = false;
      state_ = platform::AudioProcessingState::idle;
      emit errorOccurred(QStringLiteral("does not decode"));
      emit playbackEvent();
      throw platform::AudioError("does not decode");
    }
    state_ = platform::AudioProcessingState::ready;
    duration_ = durationMs;
    emit durationChanged(durationMs);
    emit playbackEvent();
    co_return;
  }
  void play() override {
    playing_ = true;
    emit playbackEvent();
    emit positionChanged(position_);
  }
  void pause() override {
    playing_ = false;
    emit playbackEvent();
  }
  void stop() override {
    playing_ = false;
    position_ = 0;
    emit playbackEvent();
  }
  QCoro::Task<> seek(qint64 ms) override {
    seeks << ms;
    position_ = ms;
    emit positionChanged(ms);
    co_return;
  }
  void setVolume(double v) override { volume = v; }
  bool playing() const override { return playing_; }
  platform::AudioProcessingState processingState() const override { return state_; }
  qint64 position() const override { return position_; }
  qint64 bufferedPosition() const override { return position_; }
  std::optional<qint64> duration() const override { return duration_; }
  bool hasSource() const override { return !source_.isEmpty(); }

  // The file has played up to `ms`.
  void playTo(qint64 ms) {
    position_ = ms;
    emit positionChanged(ms);
  }
  void reachEnd() {
    position_ = duration_.value_or(0);
    state_ = platform::AudioProcessingState::completed;
    emit playbackEvent();
  }

  QList<QUrl> sources;
  QList<qint64> seeks;
  QList<QUrl> broken;
  qint64 durationMs = 60000;
  double volume = 1;

 private:
  QUrl source_;
  bool playing_ = false;
  bool seekable_ = false;
  platform::AudioProcessingState state_ = platform::AudioProcessingState::idle;
  qint64 position_ = 0;
  std::optional<qint64> duration_;
};

// Back ends of fakes for a PlayerManager; the fakes it makes are left in `audio` and
// `speech` (either may be null when not wanted).
inline PlayerBackends fakeBackends(FakeAudioPlayer** audio = nullptr, FakeSpeechEngine** speech = nullptr) {
  return {[audio] {
            auto made = std::make_unique<FakeAudioPlayer>();
            if (audio) *audio = made.get();
            return made;
          },
          [speech] {
            auto made = std::make_unique<FakeSpeechEngine>();
            if (speech) *speech = made.get();
            return made;
          }};
}

}  // namespace player_testing
