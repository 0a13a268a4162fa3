#pragma once
// The toolkit's indeterminate progress ring: an arc that turns while its view
// waits (a cover that is still loading). It moves only while it is shown.

#include <QColor>
#include <QTimer>
#include <QWidget>

class CircularProgress : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSize = 36;
  static constexpr double kStrokeWidth = 4.0;
  static constexpr int kTurnMs = 1333;

  explicit CircularProgress(QWidget* parent = nullptr);
  // Another size and stroke than the default ring's.
  void setDiameter(int size, double strokeWidth);
  // The arc's colour (the theme's primary colour by default); white on a filled button.
  void setColor(const QColor& color);
  const QColor& color() const { return color_; }
  QSize sizeHint() const override { return {size_, size_}; }
  double strokeWidth() const { return stroke_; }
  bool isTurning() const { return frames_.isActive(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QTimer frames_;
  int size_ = kSize;
  double stroke_ = kStrokeWidth;
  QColor color_;
};
