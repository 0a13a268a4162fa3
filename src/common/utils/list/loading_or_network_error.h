#pragma once
// What a reader mode shows while its entry list is empty: the loading animation,
// or the network-error animation once the first load has failed; the state
// stack switches them by the controller's face.

#include "common/widgets/state_stack.h"

class ReadController;

class LoadingOrNetworkError : public StateStack {
  Q_OBJECT

 public:
  static constexpr int kFaceSize = 150;

  explicit LoadingOrNetworkError(ReadController* controller, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
