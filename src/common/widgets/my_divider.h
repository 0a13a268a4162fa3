#pragma once
// The three shared dividers, each a new widget for the caller's layout.

#include <QColor>
#include <QWidget>

// A line across (horizontal) or along (vertical) its box, in the middle.
class DividerLine : public QWidget {
 public:
  DividerLine(Qt::Orientation orientation, int thickness, int indent, int endIndent, QColor color,
              QWidget* parent = nullptr);

  Qt::Orientation orientation() const { return orientation_; }
  int thickness() const { return thickness_; }
  int indent() const { return indent_; }
  int endIndent() const { return endIndent_; }
  QColor color() const { return color_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Qt::Orientation orientation_;
  int thickness_;
  int indent_;
  int endIndent_;
  QColor color_;
};

class MyDivider {
 public:
  // Between comment rows: a full-width line 1 high, black at alpha 30.
  static QWidget* VERTICAL_COMMONTS(QWidget* parent = nullptr);
  // Its colour, for rows that draw the line themselves.
  static QColor commontsColor() { return QColor(0, 0, 0, 30); }
  // A short upright bar 2 thick, 1 in from both ends, in a box 5 high.
  static QWidget* VERTICAL_DROP(QWidget* parent = nullptr);
  // A horizontal divider 10 high.
  static QWidget* Divider_2(QWidget* parent = nullptr);
};
