#pragma once
// A user's picture from the network in a circle or a rounded square; until it
// has come (or when it cannot be had, or there is no address) a stand-in shows:
// a packaged picture, or a grey square with a white person.

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "common/widgets/network_picture.h"

struct AvatarStyle {
  int size = 40;
  double radius = 20;     // half the size: a circle
  QString fallbackAsset;  // empty: the grey square with a person
};

// The face of an avatar, for a view that draws it itself (a row painted in one
// piece): drawn once for its picture and pixel ratio, since a list that scrolls
// repaints every avatar in view each frame and the smooth clip and scale are the dear part.
class AvatarFace {
 public:
  explicit AvatarFace(AvatarStyle style);
  const AvatarStyle& style() const { return style_; }
  // Draws the face with its top left at `at`; `picture` null shows the stand-in.
  void paint(QPainter& painter, QPointF at, const QImage& picture, qreal ratio);

 private:
  void paintFace(QPainter& painter, const QImage& shown) const;

  AvatarStyle style_;
  QImage fallback_;
  QPixmap face_;  // for the picture shown (its cache key) at the pixel ratio
  qint64 faceKey_ = 0;
};

class NetworkAvatar : public QWidget {
  Q_OBJECT

 public:
  using Style = AvatarStyle;

  NetworkAvatar(const QString& url, Style style, QWidget* parent = nullptr);

  bool loaded() const { return !picture_.image().isNull(); }
  QSize sizeHint() const override { return {face_.style().size, face_.style().size}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AvatarFace face_;
  NetworkPicture picture_;
};
