#pragma once
// The layer over a curled page: takes the page's size and paints the back side
// and shadows while the page curls, and is empty while it lies flat.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSizeF>

class ImitatePosition;
class QPainter;
class QPixmap;

class MyCustomPaint : public QObject {
  Q_OBJECT

 public:
  MyCustomPaint(QSizeF size, ImitatePosition* position, QColor color, QObject* parent = nullptr);

  // Moves the listener to another position.
  void setPosition(ImitatePosition* position);
  void setColor(QColor color) { color_ = color; }

  bool curling() const { return curling_; }
  // The page size while curling, else empty.
  QSizeF paintSize() const { return curling_ ? size_ : QSizeF(0, 0); }
  // `beneath` is the page the curl uncovers (see SideBPainter).
  void paint(QPainter& painter, const QPixmap* beneath) const;

 signals:
  void curlingChanged(bool curling);

 private:
  void onPositionChanged();

  QSizeF size_;
  QPointer<ImitatePosition> position_;
  QColor color_;
  bool curling_ = false;
};
