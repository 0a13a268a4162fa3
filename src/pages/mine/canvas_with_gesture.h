#pragma once
// "画板": a free-hand sketch pad. Strokes are recorded as points; what is drawn
// stays in a picture of the board, so a move paints only its new segment.

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QWidget>

#include <array>
#include <functional>

class QPainter;
class QToolButton;

struct DrawPoint {
  QPointF position;
  QColor color;
  bool end = false;  // the last point of a stroke

  friend bool operator==(const DrawPoint&, const DrawPoint&) = default;
};

// Paints the point list: a segment from each point to the next, in the next
// point's colour, except after the end of a stroke.
class Drawers {
 public:
  static constexpr double kStrokeWidth = 10;
  static void paint(QPainter& painter, const QList<DrawPoint>& points);
  static void paintSegment(QPainter& painter, const DrawPoint& from, const DrawPoint& to);
};

// The board itself.
class DrawingBoard : public QWidget {
  Q_OBJECT
 public:
  explicit DrawingBoard(QWidget* parent = nullptr);

  const QList<DrawPoint>& points() const { return points_; }
  QColor penColor() const { return pen_; }
  void setPenColor(const QColor& color) { pen_ = color; }
  void addPoint(const QPointF& position);
  void endStroke();
  void clear();
  // Asked first on every press: a press it answers true for is taken and draws nothing.
  void setPressTaker(std::function<bool()> taker) { pressTaker_ = std::move(taker); }
  // The picture the board shows.
  const QImage& picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void redrawAll();

  QList<DrawPoint> points_;
  QColor pen_;
  QImage picture_;
  bool dragging_ = false;
  std::function<bool()> pressTaker_;
};

class CanvasWithGesture : public QWidget {
  Q_OBJECT
 public:
  static const std::array<QColor, 20> palette;

  explicit CanvasWithGesture(QWidget* parent = nullptr);
  DrawingBoard* board() const { return board_; }
  QWidget* drawer() const { return drawer_; }
  QToolButton* penButton() const { return penButton_; }
  QToolButton* clearButton() const { return clearButton_; }
  // Tapping the swatch of palette entry `index`.
  void chooseColor(int index);
  bool isPaletteOpen() const;
  void setPaletteOpen(bool open);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();
  void paintSwatches();

  DrawingBoard* board_;
  QWidget* drawer_;
  QList<QWidget*> swatches_;
  QToolButton* penButton_;
  QToolButton* clearButton_;
};
