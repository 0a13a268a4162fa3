/*
 * Runs the stored action when the left button is released inside.
 */
#include "pages/download/widgets/tap_widget.h"

#include <QMouseEvent>

void TapWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && tap_) tap_();
}
