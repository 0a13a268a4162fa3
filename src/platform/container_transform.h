#pragma once
// The container transform: a card grows into the page that it opens (and shrinks back),
// the page fading in over the card.

#include <QPixmap>
#include <QRectF>
#include <QWidget>

namespace platform {

class AnimationController;

struct ContainerTransformFrame {
  QRectF rect;
  double radius = 0;
  double closedOpacity = 1;
  double openOpacity = 0;
};

// The frame at linear time t (0 the card, 1 the page): the bounds move along the
// fast-out-slow-in curve and the page fades in over the first 30 % of the time.
ContainerTransformFrame containerTransformFrame(const QRectF& closed, const QRectF& open, double closedRadius,
                                                double openRadius, double t);

// Runs the transform over its parent (the window's page area) and then goes away.
class ContainerTransition : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDurationMs = 500;

  ContainerTransition(QWidget* parent, QRectF closedRect, QPixmap closedFace, QPixmap openFace, double closedRadius,
                      int durationMs = kDurationMs);
  ~ContainerTransition() override;
  // What the window showed beneath the card, drawn around the moving container: the
  // navigator switches pages at once, so the page under the overlay is already the new one.
  void setBackdrop(QPixmap backdrop);
  void open();
  void close();
  double progress() const;

 signals:
  void finished();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRectF closedRect_;
  QPixmap closedFace_, openFace_, backdrop_;
  double closedRadius_;
  AnimationController* animation_;
};

}  // namespace platform
