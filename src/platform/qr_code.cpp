/*
 * Turns bytes into a square grid of dark and light modules with libqrencode, and paints the dark
 * ones as filled rectangles.
 */
#include "platform/qr_code.h"

#include <QPainter>
#include <QRectF>

#include <qrencode.h>

#include <cmath>

namespace platform {

std::optional<QrCode> QrCode::encode(const QByteArray& bytes) {
  QRcode* code = QRcode_encodeData(static_cast<int>(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.data()),
                                   0, QR_ECLEVEL_L);
  if (!code) return std::nullopt;
  QrCode out;
  out.size_ = code->width;
  out.modules_.resize(static_cast<size_t>(code->width) * static_cast<size_t>(code->width));
  // The lowest bit alone tells dark from light; the library uses the other bits for flags.
  for (size_t i = 0; i < out.modules_.size(); ++i) out.modules_[i] = (code->data[i] & 1) != 0;
  QRcode_free(code);
  return out;
}

void QrCode::paint(QPainter& painter, const QRectF& target, const QColor& dark) const {
  if (size_ == 0) return;
  // Neighbouring modules round the same expression for their common edge, so they neither overlap
  // nor leave a gap. With 21 modules over 100 px from 0, edges fall at 0, 5, 10, 14: widths differ
  // by a pixel.
  const auto edge = [&](double origin, double extent, int i) {
    return static_cast<int>(std::lround(origin + extent * i / size_));
  };
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (int y = 0; y < size_; ++y) {
    const int top = edge(target.top(), target.height(), y);
    const int bottom = edge(target.top(), target.height(), y + 1);
    for (int x = 0; x < size_; ++x) {
      if (!isDark(x, y)) continue;
      const int left = edge(target.left(), target.width(), x);
      const int right = edge(target.left(), target.width(), x + 1);
      painter.fillRect(left, top, right - left, bottom - top, dark);
    }
  }
  painter.restore();
}

}  // namespace platform
