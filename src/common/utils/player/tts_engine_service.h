#pragma once
// The thin wrapper around the speech engine: its settings, and utterances with ids
// of our own so that the player can drop the events of one it gave up.

#include "platform/speech_engine.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class TTsEngineService : public QObject {
  Q_OBJECT

 public:
  using Completion = std::function<void(quint64 id)>;
  using Error = std::function<void(quint64 id, const QString& message)>;
  using Progress = std::function<void(quint64 id, const QString& text, int start, int end, const QString& word)>;

  TTsEngineService(std::unique_ptr<platform::SpeechEngine> engine, Completion completion, Error error,
                   Progress progress, QObject* parent = nullptr);

  // The longest utterance; fixed on the desktop.
  QCoro::Task<int> getMaxSpeechInputLength();
  // Hands the text to the engine and answers its id as soon as the engine took it (not
  // when it has been spoken); none for an empty text, which is not sent, or a refusal.
  QCoro::Task<std::optional<quint64>> speak(QString text);
  QCoro::Task<> stop();
  void setVolume();

  platform::SpeechEngine& engine() { return *engine_; }

 private:
  std::unique_ptr<platform::SpeechEngine> engine_;
  quint64 nextId_ = 0;
  QString lastText_;
};
