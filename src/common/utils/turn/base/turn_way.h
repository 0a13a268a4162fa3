#pragma once
// The base of the two turn animations: how the pages of one frame are stacked
// and painted, and where a turn starts.

#include <QColor>
#include <QPointF>
#include <QSizeF>

#include <memory>

class Position;
class QPainter;
class QPixmap;
class TurnController;

// The pictures of one frame: the page that moves and the page beneath it.
struct TurnPages {
  const QPixmap* current = nullptr;  // nullptr: an empty place
  const QPixmap* next = nullptr;
  QColor background = Qt::white;  // the current page's frame colour (invalid: none)
};

class TurnWay {
 public:
  enum class Kind { cover, curl };

  TurnWay(QSizeF size, TurnController* controller) : size_(size), controller_(controller) {}
  virtual ~TurnWay() = default;

  virtual Kind kind() const = 0;
  QSizeF size() const { return size_; }
  TurnController* controller() const { return controller_; }

  // The position this way draws from, at rest.
  virtual std::unique_ptr<Position> createPosition() const = 0;
  // The touch point (and down point) from which a tap turns forward; also where
  // the last touch point starts before any gesture.
  virtual QPointF nextTapPoint() const = 0;
  // The touch point from which a tap turns back.
  virtual QPointF previousTapPoint() const = 0;

  // Paints the stack of one frame: the next page beneath, the moving page and
  // whatever the way draws over it.
  virtual void builder(QPainter& painter, Position& position, const TurnPages& pages) = 0;

  // Same kind and same size.
  bool operator==(const TurnWay& other) const { return kind() == other.kind() && size_ == other.size_; }

 private:
  QSizeF size_;
  TurnController* controller_;
};
