#pragma once
// Chapter loaders: each loads a chapter of the playlist and hands it to the
// current handler. AudioApi for recorded audio, TTsApi for speech.

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class Api {
 public:
  virtual ~Api() = default;
  // True when the chapter was handed to the handler, false when it was not (out of the
  // list, a sign-in needed, a chapter to buy); none when a newer load took its place, so
  // the answer is dropped. A transport failure throws.
  virtual QCoro::Task<std::optional<bool>> play(int chapterIndex, std::optional<QString> data = std::nullopt,
                                                std::optional<int> currentIndex = std::nullopt) = 0;
};

class AudioApi final : public Api {
 public:
  QCoro::Task<std::optional<bool>> play(int chapterIndex, std::optional<QString> data = std::nullopt,
                                        std::optional<int> currentIndex = std::nullopt) override;
};

class TTsApi final : public Api {
 public:
  QCoro::Task<std::optional<bool>> play(int chapterIndex, std::optional<QString> data = std::nullopt,
                                        std::optional<int> currentIndex = std::nullopt) override;
};
