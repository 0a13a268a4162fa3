#pragma once
// A round face: the profile's picture from the network, or the default face when
// there is none (or it cannot load).

#include "common/widgets/network_picture.h"

#include <QImage>
#include <QWidget>

#include <memory>

class Avatar : public QWidget {
  Q_OBJECT
 public:
  Avatar(int radius, QWidget* parent = nullptr);
  // "" shows the default face.
  void setUrl(const QString& url);
  const QString& url() const { return url_; }
  bool showsDefault() const { return showsDefault_; }

 signals:
  void tapped();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString url_;
  QImage image_;
  bool showsDefault_ = true;
  // The picture of the address shown; a new address drops the answer of the old one.
  std::unique_ptr<NetworkPicture> picture_;
};
