/*
 * Paints a page white through its palette and installs an edge-to-edge column as its layout; the
 * page must have none yet.
 */
#include "pages/download/widgets/white_page.h"

#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

QVBoxLayout* whitePageColumn(QWidget* page) {
  page->setAutoFillBackground(true);
  QPalette p = page->palette();
  p.setColor(QPalette::Window, Qt::white);
  page->setPalette(p);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  return column;
}
