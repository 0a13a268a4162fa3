#include "common/widgets/material_icon.h"

#include "common/widgets/icon_button_style.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QToolButton>

#include <memory>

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
  button->setFocusPolicy(Qt::NoFocus);
  button->setStyle(IconButtonStyle::shared());
}

namespace {

// Glyphs the icon font lacks (the outlined home and archive) are drawn from our
// own assets, black strokes tinted to the colour asked for.
QSvgRenderer* assetFor(const QString& name) {
  // Interface thread only; kept for the run, a null entry for a name without an asset.
  static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
  const auto found = renderers.constFind(name);
  if (found != renderers.cend()) return found->get();
  const QString path = QStringLiteral(":/assets/icons/") + name + QStringLiteral(".svg");
  std::shared_ptr<QSvgRenderer> renderer;
  if (QFile::exists(path)) {
    renderer = std::make_shared<QSvgRenderer>(path);
    if (!renderer->isValid()) renderer.reset();
  }
  renderers.insert(name, renderer);
  return renderer.get();
}

void paintAsset(QPainter& painter, const QRectF& box, QSvgRenderer& renderer, const QColor& color, int pixelSize) {
  const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  QImage glyph(QSize(pixelSize, pixelSize) * dpr, QImage::Format_ARGB32_Premultiplied);
  glyph.setDevicePixelRatio(dpr);
  glyph.fill(Qt::transparent);
  QPainter p(&glyph);
  p.setRenderHint(QPainter::Antialiasing);
  renderer.render(&p, QRectF(0, 0, pixelSize, pixelSize));
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  p.fillRect(QRectF(0, 0, pixelSize, pixelSize), color);
  p.end();
  const QRectF target(box.center() - QPointF(pixelSize / 2.0, pixelSize / 2.0), QSizeF(pixelSize, pixelSize));
  painter.drawImage(target, glyph);
}

}  // namespace

bool MaterialIcon::hasAsset(const QString& name) { return assetFor(name) != nullptr; }

void MaterialIcon::paint(QPainter& painter, const QRectF& box, const QString& name, const QColor& color,
                         int pixelSize) {
  if (QSvgRenderer* asset = assetFor(name)) {
    paintAsset(painter, box, *asset, color, pixelSize);
    return;
  }
  painter.save();
  painter.setFont(font(pixelSize));
  painter.setPen(color);
  painter.drawText(box, Qt::AlignCenter, name);
  painter.restore();
}

QIcon MaterialIcon::icon(const QString& name, const QColor& color, int pixelSize) {
  const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
  // Made once per look: list rows ask for the same few icons each time one is built,
  // and each making shapes the ligature anew. Interface thread only.
  static QHash<QString, QIcon> made;
  const QString key = name + QLatin1Char('/') + QString::number(color.rgba(), 16) + QLatin1Char('/') +
                      QString::number(pixelSize) + QLatin1Char('/') + QString::number(dpr);
  const auto found = made.constFind(key);
  if (found != made.cend()) return *found;
  if (made.size() >= 512) made.clear();  // a bound, should some caller vary its colours freely
  QPixmap pixmap(QSize(pixelSize, pixelSize) * dpr);
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  paint(p, QRectF(0, 0, pixelSize, pixelSize), name, color, pixelSize);
  p.end();
  return *made.insert(key, QIcon(pixmap));
}
