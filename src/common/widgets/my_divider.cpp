/*
 * Draws straight divider lines and builds the shared variants from them. The painted line is
 * centred across its widget and shortened by the indents, so a widget larger than the line's
 * thickness supplies the blank space around it.
 */
#include "common/widgets/my_divider.h"

#include <QHBoxLayout>
#include <QPainter>

DividerLine::DividerLine(Qt::Orientation orientation, int thickness, int indent, int endIndent, QColor color,
                         QWidget* parent)
    : QWidget(parent),
      orientation_(orientation),
      thickness_(thickness),
      indent_(indent),
      endIndent_(endIndent),
      color_(color) {
  // Clicks on the line go to the widget beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DividerLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (orientation_ == Qt::Horizontal) {
    const int y = (height() - thickness_) / 2;
    painter.fillRect(QRect(indent_, y, width() - indent_ - endIndent_, thickness_), color_);
  } else {
    const int x = (width() - thickness_) / 2;
    painter.fillRect(QRect(x, indent_, thickness_, height() - indent_ - endIndent_), color_);
  }
}

QWidget* MyDivider::VERTICAL_COMMONTS(QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* line = new DividerLine(Qt::Horizontal, 1, 0, 0, commontsColor(), row);
  line->setFixedHeight(1);
  // Takes the full width offered while the height stays at 1.
  line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  layout->addWidget(line);
  row->setFixedHeight(1);
  return row;
}

QWidget* MyDivider::VERTICAL_DROP(QWidget* parent) {
  // The box is as wide as an upright divider's usual space.
  auto* bar = new DividerLine(Qt::Vertical, 2, 1, 1, QColor(0x39, 0x37, 0x37), parent);
  // With an indent of 1 at both ends the bar is 3 long, and it stands at x = (16 - 2) / 2 = 7.
  bar->setFixedSize(16, 5);
  return bar;
}

QWidget* MyDivider::Divider_2(QWidget* parent) {
  auto* line = new DividerLine(Qt::Horizontal, 1, 0, 0, QColor(0xDE, 0xD5, 0xD5), parent);
  // The extra height is spacing built into the divider, with the line still 1 thick.
  line->setFixedHeight(10);
  line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return line;
}
