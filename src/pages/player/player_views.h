#pragma once
// The views the player page and the mini player share: the play button, the
// position slider, the progress ring and the turning cover.

#include "common/utils/player/base_audio_handler.h"
#include "common/widgets/network_picture.h"

#include <QImage>
#include <QPointer>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <memory>

// What the play button shows for a playback state, and what its tap does.
struct PlaybackButtonFace {
  enum class Action { none, seekToStart, pause, play };
  QString icon;
  Action action = Action::none;

  static PlaybackButtonFace of(const PlaybackState& state);
};

// Pending while loading or buffering (no action), stop at the end (a tap seeks to 0),
// else pause or play. Follows the handler's playback state.
class PlaybackIconButton final : public QToolButton {
  Q_OBJECT

 public:
  PlaybackIconButton(BaseAudioHandler* handler, QColor color, int size, QWidget* parent = nullptr);
  const PlaybackButtonFace& face() const { return face_; }

 private:
  void apply(const PlaybackState& state);

  QPointer<BaseAudioHandler> handler_;
  QColor color_;
  int size_;
  PlaybackButtonFace face_;
};

QWidget* buildPlaybackIconButton(BaseAudioHandler* handler, QColor color, int size, QWidget* parent);

// The slider's value while dragged, apart from the widget: a drag moves only the
// shown value; a new value given from outside replaces it.
struct MySliderValue {
  double given = 0;
  double sliderValue = 0;

  // The view is built again with `value`; true when the shown value moved.
  bool rebuild(double value);
  void drag(double value) { sliderValue = value; }
};

class MySlider final : public QSlider {
  Q_OBJECT

 public:
  MySlider(double value, double max, QColor activeColor, std::function<void(double)> onChangeEnd,
           QWidget* parent = nullptr);
  void rebuild(double value, double max);
  const MySliderValue& state() const { return state_; }

 private:
  MySliderValue state_;
  std::function<void(double)> onChangeEnd_;
};

// A grey circle with a red arc from the right-hand point, clockwise, over the fraction.
class CirclePercentProgress final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kStroke = 2;
  explicit CirclePercentProgress(QWidget* parent = nullptr);
  // Clamped to 0..1; a fraction that is not a number (no duration yet) is 0.
  void setFraction(double fraction);
  double fraction() const { return fraction_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double fraction_ = 0;
};

// A round cover that turns once every 3 s while the handler plays.
class TransS final : public QWidget {
  Q_OBJECT

 public:
  TransS(int width, int height, QString cover, BaseAudioHandler* handler, QWidget* parent = nullptr);
  bool turning() const { return timer_.isActive(); }
  void setCover(QString cover);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void load();

  QString cover_;
  QImage image_;
  // The network cover shown, decoded for the disc; a new cover drops the old one's answer.
  std::unique_ptr<NetworkPicture> picture_;
  QTimer timer_;
  qint64 lastTick_ = 0;
  double angle_ = 0;  // degrees
};
