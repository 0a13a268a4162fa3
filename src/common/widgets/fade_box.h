#pragma once
// A box that fades its content by painting a picture of it, never through a graphics
// effect: Qt cannot paint an effect inside another one, so a faded tree that holds
// shadowed buttons or effects of its own would paint blank.
//
// At full opacity the content shows itself. Below it, the box paints a picture of the
// content taken at each change, and the content stands aside out of view: it stays
// shown and keeps the keyboard focus, so typing goes on, and the box hands it the
// presses that land on its picture, so a tap during a fade is not lost.

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class FadeBox : public QWidget {
  Q_OBJECT

 public:
  explicit FadeBox(QWidget* parent = nullptr);

  // Takes `content` as its child; it fills the box.
  void setContent(QWidget* content);
  QWidget* content() const { return content_; }

  double opacity() const { return opacity_; }
  void setOpacity(double opacity);
  bool fading() const { return opacity_ < 1.0; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();
  // A press, move or release on the picture, delivered to the content's widget under it
  // (and on to its parents while they ignore it, as Qt does).
  void forward(QMouseEvent* event);

  QPointer<QWidget> content_;
  double opacity_ = 1.0;
  QPixmap picture_;
  bool regrabQueued_ = false;
  QPointer<QWidget> pressed_;  // where the press on the picture went
};
