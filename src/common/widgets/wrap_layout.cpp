/*
 * Flows layout items into rows, with arrange() doing the work for both of Qt's questions. As a dry
 * run it only measures the height for a width; from setGeometry() it also places the items.
 * Sharing one pass keeps the measured height and the real placement in agreement.
 */
#include "common/widgets/wrap_layout.h"

#include <QWidget>

WrapLayout::WrapLayout(int spacing, int runSpacing, QWidget* parent)
    : QLayout(parent), spacing_(spacing), runSpacing_(runSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, and takeAt(0) returns null once the list is empty, which ends the
// loop.
WrapLayout::~WrapLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void WrapLayout::addItem(QLayoutItem* item) { items_ << item; }

QLayoutItem* WrapLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_.takeAt(index);
}

void WrapLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

// Wide enough for the widest single item and tall enough for the tallest, plus margins, since
// every item may end up in a row of its own.
QSize WrapLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int WrapLayout::arrange(const QRect& rect, bool apply) const {
  const QMargins m = contentsMargins();
  const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
  // Rows first, so that a centred row knows its width.
  struct Row {
    QList<QLayoutItem*> items;
    int width = 0;
    int height = 0;
  };
  // An item wider than the row is given the row (a chip then cuts its text).
  const auto sizeOf = [&](const QLayoutItem* item) {
    QSize hint = item->sizeHint();
    // The item's minimum width wins over the row's, so an item that cannot shrink may still stick
    // out.
    if (area.width() > 0) hint.setWidth(std::max(item->minimumSize().width(), std::min(hint.width(), area.width())));
    return hint;
  };
  QList<Row> rows(1);
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize hint = sizeOf(item);
    Row& row = rows.last();
    // With spacing 8 and width 100, items of 40, 40 and 30 give 40 + 8 + 40 = 88, which fits, then
    // 88 + 8 + 30 = 126, which starts a new row.
    if (!row.items.isEmpty() && row.width + spacing_ + hint.width() > area.width()) rows.append(Row{});
    // Looked up again because the append may have moved the rows in memory, leaving the earlier
    // reference invalid.
    Row& target = rows.last();
    target.width += (target.items.isEmpty() ? 0 : spacing_) + hint.width();
    target.height = std::max(target.height, hint.height());
    target.items << item;
  }
  int y = area.y();
  for (const Row& row : rows) {
    if (row.items.isEmpty()) continue;
    int x = area.x() + (centred_ ? std::max(0, (area.width() - row.width) / 2) : 0);
    for (QLayoutItem* item : row.items) {
      const QSize hint = sizeOf(item);
      if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
      x += hint.width() + spacing_;
    }
    y += row.height + runSpacing_;
  }
  // Takes off the gap added after the last row: two rows of 20 with runSpacing 6 bring y to 52,
  // and 46 are used. Without rows it stays 0.
  const int used = y - area.y() - (y > area.y() ? runSpacing_ : 0);
  return used + m.top() + m.bottom();
}
