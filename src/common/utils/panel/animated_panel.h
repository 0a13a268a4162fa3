#pragma once
// The frame of a reader's bottom panel: a translucent rounded surface 200 high
// with a margin of 20, shown 20 above the bottom of its parent while the panel is
// visible and moved off below it while hidden, in a 500 ms slide. Behind the
// surface lies a blurred picture of the page, taken once each time it opens and
// again when the page changes size under it.

#include "platform/observable.h"

#include <QImage>
#include <QWidget>

namespace platform {
class AnimationController;
}  // namespace platform

class AnimatedPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 200;
  static constexpr int kMargin = 20;
  static constexpr int kSlideMs = 500;
  static constexpr double kBlurSigma = 10;

  // Lies in `parent`, which it follows in size.
  AnimatedPanel(QWidget* child, platform::Observable<bool>* visible, QWidget* parent);
  QWidget* child() const { return child_; }
  // The top of the outer box (surface plus margin) for a parent of `height`.
  static double outerTop(bool visible, double height) {
    return visible ? height - kHeight - 2 * kMargin : height + kHeight;
  }
  // The blurred picture of what lies behind the panel's way in, and where in
  // the parent it was taken; null before the first opening.
  const QImage& backdrop() const { return backdrop_; }
  QRect backdropRect() const { return backdropRect_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void place();
  // Places the panel again on the page's new size, and retakes its backdrop if open.
  void followPage();
  void takeBackdrop();

  QWidget* child_;
  platform::AnimationController* slide_;
  QImage backdrop_;
  QRect backdropRect_;
  bool open_ = false;
  bool retakeDue_ = false;
};
