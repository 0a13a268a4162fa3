#include "platform/paint_ready_image.h"

namespace platform {

QImage paintReady(QImage image) {
  switch (image.format()) {
    case QImage::Format_Invalid:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
    // Grey pages (most comics) stay at a byte a pixel: four times the memory would
    // cost more pictures kept than the painter's conversion of the rows it draws.
    case QImage::Format_Grayscale8:
      return image;
    default:
      break;
  }
  image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  return image;
}

}  // namespace platform
