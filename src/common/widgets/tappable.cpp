/*
 * Provides a box that runs a callback when the pointer is released inside it, and two ways to make
 * a label that shows markup as literal characters.
 */
#include "common/widgets/tappable.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>

Tappable::Tappable(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
  setCursor(Qt::PointingHandCursor);
}

void Tappable::mouseReleaseEvent(QMouseEvent* event) {
  // The position is in the box's own coordinates, so a release after sliding off it does nothing.
  if (rect().contains(event->position().toPoint()) && onTap_) onTap_();
  QWidget::mouseReleaseEvent(event);
}

QLabel* plainLabel(const QString& text, const QString& style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setStyleSheet(style);
  return label;
}

QLabel* plainLabel(const QString& text, int pixelSize, const QColor& color, bool bold, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  label->setFont(font);
  QPalette palette = label->palette();
  // QLabel draws its text in the WindowText colour, so no style sheet is needed.
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  label->setText(text);
  return label;
}
