#pragma once
// The blocking loading overlay (clearing the cache): what lies beneath blurred and
// dimmed, taking every pointer, with a white card that grows in and holds a
// spinning ring over the message. Put up through OverlayManager under `clean`.

#include <QImage>
#include <QTimer>
#include <QWidget>

namespace platform {
class AnimationController;
}

// A three-quarter ring in a blue sweep, turning once every 1100 ms. The ring is
// drawn once per size; turning only rotates that picture.
class GradientRing : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSide = 34;
  static constexpr int kTurnMs = 1100;
  static constexpr double kStroke = 3.0;

  explicit GradientRing(QWidget* parent = nullptr);

  // The turn now shown, 0 to 1 (clockwise from the top).
  double turn() const;
  // The still ring: an arc from the top sweeping three quarters clockwise.
  static QImage picture(QSize logicalSize, qreal devicePixelRatio);

  QSize sizeHint() const override { return {kSide, kSide}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  qint64 startMs_;
  QTimer frames_;
  QImage picture_;
};

class CustomLoadingContainer : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kBlurSigma = 4.0;
  static constexpr int kGrowMs = 300;
  static constexpr int kTextGap = 14;
  static constexpr int kFontSize = 13;

  explicit CustomLoadingContainer(const QString& text, QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  // The card's size now, 0 to a little over 1 while it grows.
  double cardScale() const;
  GradientRing* ring() const { return ring_; }
  // The card at full size, centred.
  QRect cardRect() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class LoadingBackdrop;
  void captureBeneath();
  void placeRing();

  QString text_;
  QWidget* backdrop_;  // fills the area: paints the blur, the dim and the card, and takes the pointers
  GradientRing* ring_;
  platform::AnimationController* grow_;
  QImage beneath_;  // the blurred picture of the window under the overlay
  bool capturing_ = false;
  bool shownOnce_ = false;
};
