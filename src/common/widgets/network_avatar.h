#pragma once
// A user's picture from the network in a circle or a rounded square; until it
// has come (or when it cannot be had, or there is no address) a stand-in shows:
// a packaged picture, or a grey square with a white person.

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "common/widgets/network_picture.h"

class NetworkAvatar : public QWidget {
  Q_OBJECT

 public:
  struct Style {
    int size = 40;
    double radius = 20;     // half the size: a circle
    QString fallbackAsset;  // empty: the grey square with a person
  };

  NetworkAvatar(const QString& url, Style style, QWidget* parent = nullptr);

  bool loaded() const { return !picture_.image().isNull(); }
  QSize sizeHint() const override { return {style_.size, style_.size}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void paintFace(QPainter& painter, const QImage& shown) const;

  Style style_;
  NetworkPicture picture_;
  QImage fallback_;
  // The round face drawn for the picture shown (its cache key) at the pixel ratio.
  QPixmap face_;
  qint64 faceKey_ = 0;
};
