#pragma once
// The one handler registered with the background-audio service: it holds the
// speech handler (0) and the audio-book handler (1), forwards every standard
// operation and custom action to the current one and republishes its streams as
// its own. Only "switchToHandler" and "index" it answers itself.

#include "common/utils/player/base_audio_handler.h"

#include <memory>
#include <vector>

// Marks that the current handler changed.
struct CustomEvent {};

class MainSwitchHandler final : public BaseAudioHandler {
  Q_OBJECT

 public:
  // Takes ownership; the first is current.
  explicit MainSwitchHandler(std::vector<BaseAudioHandler*> handlers, QObject* parent = nullptr);

  int index() const { return index_; }
  BaseAudioHandler* current() const { return handlers_[static_cast<size_t>(index_)]; }
  BaseAudioHandler* handler(int i) const { return handlers_.at(static_cast<size_t>(i)); }
  // One value at construction and one after every switch.
  LatestValue<int>& customState() { return customState_; }

  QCoro::Task<> play() override;
  QCoro::Task<> pause() override;
  QCoro::Task<> seek(qint64 ms) override;
  QCoro::Task<> stop() override;
  QCoro::Task<> skipToNext() override;
  QCoro::Task<> skipToPrevious() override;
  QCoro::Task<QVariant> customAction(QString name, QVariantMap extras) override;

 private:
  void follow(BaseAudioHandler* inner);

  std::vector<BaseAudioHandler*> handlers_;
  int index_ = 0;
  LatestValue<int> customState_;
  QObject* following_ = nullptr;  // context of the subscriptions to the current handler
};
