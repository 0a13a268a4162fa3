/*
 * Draws rounded drop shadows from blurred pictures held in a cache without a lock, so all painting
 * has to stay on one thread. paint() rounds the surface to whole pixels, gets the matching image
 * from picture() and blits it shifted by the offset. install() hangs a ShadowPainter on a widget,
 * which then calls paint() for the part of the widget that margins() leaves to the surface.
 */
#include "common/widgets/painted_shadow.h"

#include "platform/blur.h"
#include "platform/widget_watch.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <cmath>

namespace {

struct PictureKey {
  QSize size;
  int blur;
  int radius;
  QRgb colour;
  bool operator==(const PictureKey&) const = default;
};

size_t qHash(const PictureKey& k, size_t seed = 0) {
  return qHashMulti(seed, k.size.width(), k.size.height(), k.blur, k.radius, k.colour);
}

// The blurred surface, surface size plus the blur on every side; the few sizes a
// screen shows are kept.
const QImage& picture(QSize surface, const ShadowLook& look) {
  // The returned reference points into this hash and holds only until the next call, which may
  // clear or grow it.
  static QHash<PictureKey, QImage> cache;
  const int blur = int(std::ceil(look.blur));
  const PictureKey key{surface, blur, int(std::lround(look.radius)), look.colour.rgba()};
  if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
  if (cache.size() > 128) cache.clear();
  QImage image(surface + QSize(2 * blur, 2 * blur), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    // The painter has to end before the blur reads and replaces the image.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(look.colour);
    p.drawRoundedRect(QRectF(blur, blur, surface.width(), surface.height()), look.radius, look.radius);
  }
  // A drop shadow's blur radius is about two sigmas.
  if (blur > 0) image = platform::gaussianBlur(image, look.blur / 2.0);
  return *cache.insert(key, image);
}

class ShadowPainter : public QObject {
 public:
  ShadowPainter(QWidget* widget, ShadowLook look) : QObject(widget), look_(std::move(look)) {
    setObjectName(QStringLiteral("PaintedShadow"));
    // Painted before the widget's own paint event, which draws the surface over it.
    platform::WidgetWatch::onPaint(widget, this, [this, widget] {
      QPainter p(widget);
      PaintedShadow::paint(p, QRectF(widget->rect()).marginsRemoved(PaintedShadow::margins(look_)), look_);
      return false;
    });
  }
  void setLook(const ShadowLook& look) { look_ = look; }

 private:
  ShadowLook look_;
};

}  // namespace

namespace PaintedShadow {

QMargins margins(const ShadowLook& look) {
  // The default look, blur 3 and offset (0, 1), gives 3 / 2 = 1 at the left, top and right and 1 +
  // 1 = 2 at the bottom.
  const int blur = int(std::ceil(look.blur));
  const int dx = int(std::ceil(std::abs(look.offset.x())));
  const int dy = int(std::ceil(std::abs(look.offset.y())));
  return {blur / 2 + (look.offset.x() < 0 ? dx : 0), blur / 2 + (look.offset.y() < 0 ? dy : 0),
          blur / 2 + (look.offset.x() > 0 ? dx : 0), blur / 2 + (look.offset.y() > 0 ? dy : 0)};
}

void paint(QPainter& painter, const QRectF& surface, const ShadowLook& look) {
  if (surface.width() < 1 || surface.height() < 1 || look.colour.alpha() == 0) return;
  const QSize size(int(std::lround(surface.width())), int(std::lround(surface.height())));
  const QImage& image = picture(size, look);
  const double blur = std::ceil(look.blur);
  // The picture's corner lies one blur up and left of the shifted surface: with blur 3 and offset
  // (0, 1), a surface at (10, 10) draws from (7, 8).
  painter.drawImage(surface.topLeft() + look.offset - QPointF(blur, blur), image);
}

void install(QWidget* widget, const ShadowLook& look) {
  // The cast below goes by the object name alone, so no other direct child may carry it.
  if (auto* existing = widget->findChild<QObject*>(QStringLiteral("PaintedShadow"), Qt::FindDirectChildrenOnly)) {
    static_cast<ShadowPainter*>(existing)->setLook(look);
    widget->update();
    return;
  }
  new ShadowPainter(widget, look);
}

}  // namespace PaintedShadow
