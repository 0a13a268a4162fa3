#include "common/widgets/material_icon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

QFont MaterialIcon::font(int pixelSize) {
  QFont f(QStringLiteral("Material Icons"));
  f.setPixelSize(pixelSize);
  // Ligatures must not be broken up by letter spacing or hinting tricks.
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

void MaterialIcon::applyTo(QToolButton* button, const QString& name, int pixelSize) {
  button->setFont(font(pixelSize));
  button->setText(name);
  button->setAutoRaise(true);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setFixedSize(kButtonSize, kButtonSize);
  button->setCursor(Qt::PointingHandCursor);
}

void MaterialIcon::paint(QPainter& painter, const QRectF& box, const QString& name, const QColor& color,
                         int pixelSize) {
  painter.save();
  painter.setFont(font(pixelSize));
  painter.setPen(color);
  painter.drawText(box, Qt::AlignCenter, name);
  painter.restore();
}

QIcon MaterialIcon::icon(const QString& name, const QColor& color, int pixelSize) {
  const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
  QPixmap pixmap(QSize(pixelSize, pixelSize) * dpr);
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  paint(p, QRectF(0, 0, pixelSize, pixelSize), name, color, pixelSize);
  p.end();
  return QIcon(pixmap);
}
