/*
 * Cuts both the source pixmap and the target box into a three by three grid and draws cell to
 * cell. Corner cells keep their logical size, edges stretch along one axis and the middle along
 * both.
 */
#include "common/widgets/nine_slice_picture.h"

#include <QPainter>
#include <QRect>

#include <array>

NineSlicePicture::NineSlicePicture(QPixmap source, QMargins margins)
    : source_(std::move(source)), margins_(margins) {}

void NineSlicePicture::paint(QPainter& p, const QRect& target, bool withMiddle) const {
  if (source_.isNull() || target.isEmpty()) return;
  const qreal ratio = source_.devicePixelRatio();
  const QSize logical = (QSizeF(source_.size()) / ratio).toSize();
  // Column and row edges of the three slices each way, in the target and in the source.
  const std::array<int, 4> tx{target.left(), target.left() + margins_.left(), target.right() + 1 - margins_.right(),
                              target.right() + 1};
  const std::array<int, 4> ty{target.top(), target.top() + margins_.top(), target.bottom() + 1 - margins_.bottom(),
                              target.bottom() + 1};
  const std::array<int, 4> sx{0, margins_.left(), logical.width() - margins_.right(), logical.width()};
  const std::array<int, 4> sy{0, margins_.top(), logical.height() - margins_.bottom(), logical.height()};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      if (!withMiddle && row == 1 && column == 1) continue;
      const QRectF to(tx[column], ty[row], tx[column + 1] - tx[column], ty[row + 1] - ty[row]);
      if (to.width() <= 0 || to.height() <= 0) continue;
      // The cuts are in logical pixels, like the margins, but drawPixmap() reads its source
      // rectangle in the pixmap's own pixels: at ratio 2 a cut at 4 reads from 8.
      const QRectF from(sx[column] * ratio, sy[row] * ratio, (sx[column + 1] - sx[column]) * ratio,
                        (sy[row + 1] - sy[row]) * ratio);
      p.drawPixmap(to, source_, from);
    }
  }
}
