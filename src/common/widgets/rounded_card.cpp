/*
 * Fills its rectangle with one colour along a rounded path; the corners outside the path are left
 * unpainted, so what lies beneath shows there.
 */
#include "common/widgets/rounded_card.h"

#include <QPainter>
#include <QPainterPath>

RoundedCard::RoundedCard(QColor color, double radius, const QString& objectName, QWidget* parent)
    : QWidget(parent), color_(color), radius_(radius) {
  setObjectName(objectName);
}

void RoundedCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), radius_, radius_);
  painter.fillPath(path, color_);
}
