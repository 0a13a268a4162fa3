#pragma once
// A picture of a box with straight sides, kept small: its corners are drawn as
// they are and its edges and middle stretch to any size. One such picture serves
// every size of card, where a picture per size would hold the whole card's pixels.

#include <QMargins>
#include <QPixmap>

class QPainter;
class QRect;

class NineSlicePicture {
 public:
  NineSlicePicture() = default;
  // `source` (at its own device pixel ratio) with `margins`, in logical pixels, that
  // hold its corners; the row and column between them are what stretches.
  NineSlicePicture(QPixmap source, QMargins margins);

  bool isNull() const { return source_.isNull(); }
  // The smallest box whose corners fit: the margins and one stretching pixel.
  static QSize sizeFor(QMargins margins) {
    return {margins.left() + margins.right() + 1, margins.top() + margins.bottom() + 1};
  }

  // Draws the picture over `target`; without the middle, only the rim inside the margins.
  void paint(QPainter& p, const QRect& target, bool withMiddle = true) const;

 private:
  QPixmap source_;
  QMargins margins_;
};
