#pragma once
// Plain pages for the page-turn tests: page i is a filled widget of colour(i)
// (or of a page further on, once shifted) whose object name is its index, and
// the builder counts what it built.

#include <QPalette>
#include <QWidget>

#include <map>

#include "common/utils/turn/base/turn_item_builder.h"

namespace turn_test {

inline QColor colour(int index) {
  static const QRgb colours[] = {0xFFFF0000, 0xFF0000FF, 0xFF00C000, 0xFFFFFF00, 0xFF00FFFF,
                                 0xFFFF00FF, 0xFF800000, 0xFF000080, 0xFF008080, 0xFF808000};
  return QColor::fromRgba(colours[index % 10]);
}

class ColourPages : public TurnItemBuilder {
 public:
  QWidget* build(int index, QWidget* parent) override {
    auto* page = new QWidget(parent);
    page->setObjectName(QString::number(index));
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, colour(index + shift));
    page->setPalette(palette);
    ++builds[index];
    return page;
  }
  QColor background(int) const override { return back; }

  std::map<int, int> builds;
  QColor back = Qt::white;
  int shift = 0;  // pages built from now on take the colours of the pages this far on
};

}  // namespace turn_test
