#pragma once
// The position slider with its times and the previous, play and next buttons.

#include "common/utils/player/base_audio_handler.h"
#include "common/utils/player/follow_along.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

class MySlider;

class PlayerCtrl final : public QWidget {
  Q_OBJECT

 public:
  PlayerCtrl(BaseAudioHandler* handler, QSize screen, QWidget* parent = nullptr);

  MySlider* slider() const { return slider_; }
  QToolButton* previousButton() const { return previous_; }
  QToolButton* nextButton() const { return next_; }
  QLabel* positionLabel() const { return position_; }
  QLabel* durationLabel() const { return duration_; }
  // Why the chapter does not play; hidden while it does.
  QLabel* errorLabel() const { return error_; }
  // Asks again whether there is a chapter before and after (the item changed).
  void refreshNeighbours();

 private:
  void show(const PositionData& data);
  void colour(QToolButton* button, const QString& icon, bool available, const QColor& muted);

  QPointer<BaseAudioHandler> handler_;
  MySlider* slider_;
  QLabel* position_;
  QLabel* duration_;
  QLabel* error_;
  QToolButton* previous_;
  QToolButton* next_;
  int skipSize_;
  quint64 asks_ = 0;
};
