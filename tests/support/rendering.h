#pragma once
// Pictures of views painted offscreen, and how far two such pictures differ.

#include <QColor>
#include <QImage>
#include <QWidget>

#include <cstdlib>

namespace testing_support {

// The view painted at `pixelRatio` over `fill`; DrawChildren alone leaves out the
// background that the view's parent would give it.
inline QImage renderView(QWidget* view, qreal pixelRatio = 2, QColor fill = Qt::transparent,
                         QWidget::RenderFlags flags = QWidget::DrawWindowBackground | QWidget::DrawChildren) {
  QImage image((QSizeF(view->size()) * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(pixelRatio);
  image.fill(fill);
  view->render(&image, QPoint(), QRegion(), flags);
  return image;
}

// Share of pixels whose colours differ by more than `tolerance` (sum over the channels).
inline double pixelDifference(const QImage& a, const QImage& b, int tolerance = 24) {
  if (a.size() != b.size()) return 1.0;
  long differ = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
      if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > tolerance)
        ++differ;
    }
  }
  return static_cast<double>(differ) / (static_cast<double>(a.width()) * a.height());
}

// For looking at a screen by eye: with ORVELLE_SHOT_DIR set, the view's picture is
// written there as <name>.png; without it nothing happens.
inline void saveShot(QWidget* view, const QString& name) {
  const QByteArray dir = qgetenv("ORVELLE_SHOT_DIR");
  if (dir.isEmpty() || !view) return;
  renderView(view, 1, Qt::white).save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace testing_support
