#pragma once
// Wraps an icon button and turns it half a turn, animated, at every pointer-down
// on it: the order toggle of chapter lists. The button's own press runs as usual.

#include <QAbstractButton>
#include <QWidget>

namespace platform {
class AnimationController;
}

class RotatingWidget : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kHalfTurn = 3.14159;
  static constexpr double kFullTurn = 6.28318;
  static constexpr int kTurnMs = 700;

  // Starts upright when `initial` is 1, else half-turned.
  RotatingWidget(QAbstractButton* child, int initial, QWidget* parent = nullptr);

  QAbstractButton* child() const { return child_; }
  // The angle the child turns to, in radians: 0 or half a turn.
  double angle() const { return angle_; }
  // The turn now shown (angle / full turn), moving towards the angle.
  double turns() const;

  QSize sizeHint() const override;

 private:
  void flip();
  // Paints the child's face turned, in place of its own; answers whether it did.
  bool paintTurned();

  QAbstractButton* child_;
  double angle_;
  platform::AnimationController* turn_;
};
