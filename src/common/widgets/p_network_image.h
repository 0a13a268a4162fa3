#pragma once
// A book cover from the network at 150 x 170 (the player's cover): a turning ring
// while it loads, the packaged "no face" picture (or a broken-image icon, where a
// screen asks for one) when it cannot be had.

#include <QImage>
#include <QString>
#include <QWidget>

#include "common/widgets/network_picture.h"

class CircularProgress;

class PNetworkImage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 150;
  static constexpr int kHeight = 170;
  static const QString& fallbackAsset();

  enum class State { loading, loaded, failed };
  // What stands in for a cover that cannot be had.
  enum class Fallback { noFace, brokenImage };

  explicit PNetworkImage(QString bookCover, QWidget* parent = nullptr, Fallback fallback = Fallback::noFace);

  State state() const { return state_; }
  Fallback fallback() const { return fallback_; }
  const QString& bookCover() const { return bookCover_; }

 signals:
  void stateChanged(PNetworkImage::State state);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void finish(bool ok);

  QString bookCover_;
  Fallback fallback_;
  NetworkPicture picture_;
  State state_ = State::loading;
  QImage image_;
  CircularProgress* progress_;
};

// Draws `image` over all of `box`, cut to the box's shape around its middle
// (the toolkit's "cover" fit).
void paintCover(QPainter& painter, const QRectF& box, const QImage& image);
