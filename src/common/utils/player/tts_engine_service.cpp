/*
 * Numbers the utterances given to the speech engine and passes its events on to the owner's
 * callbacks together with those numbers.
 */
#include "common/utils/player/tts_engine_service.h"

#include "platform/logger.h"

namespace {
constexpr int kMaxSpeechInputLength = 1000;
}

TTsEngineService::TTsEngineService(std::unique_ptr<platform::SpeechEngine> engine, Completion completion, Error error,
                                   Progress progress, QObject* parent)
    : QObject(parent), engine_(std::move(engine)) {
  // The unique_ptr owns the engine; a QObject parent left on it would delete it a second time.
  engine_->setParent(nullptr);
  logger().debug(QStringLiteral(" getLanguages  ") + engine_->languages().join(QStringLiteral(", ")));
  for (const QString& voice : engine_->voices()) logger().debug(QStringLiteral("getVoices  ") + voice);
  engine_->setVolume(1.0);
  engine_->setRate(0.5);
  engine_->setPitch(1.0);
  connect(engine_.get(), &platform::SpeechEngine::completed, this, [completion](quint64 id) { completion(id); });
  connect(engine_.get(), &platform::SpeechEngine::failed, this,
          [error](quint64 id, const QString& message) { error(id, message); });
  // The engine reports places and a word but no text, so the text most recently given to speak()
  // is added here.
  connect(engine_.get(), &platform::SpeechEngine::progress, this,
          [this, progress](quint64 id, int start, int end, const QString& word) {
            progress(id, lastText_, start, end, word);
          });
}

QCoro::Task<int> TTsEngineService::getMaxSpeechInputLength() { co_return kMaxSpeechInputLength; }

QCoro::Task<std::optional<quint64>> TTsEngineService::speak(QString text) {
  if (text.isEmpty()) co_return std::nullopt;
  // Ids start at 1, which leaves 0 free to mean no utterance; a refused text uses up its id too.
  const quint64 id = ++nextId_;
  lastText_ = text;
  if (!engine_->speak(text, id)) co_return std::nullopt;
  co_return id;
}

QCoro::Task<> TTsEngineService::stop() {
  engine_->stop();
  co_return;
}

void TTsEngineService::setVolume() { engine_->setVolume(0.5); }
