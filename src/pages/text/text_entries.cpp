/*
 * Turns the entries of the body list into widgets: a full page, a single line of text or a row of
 * comments. Lines can also be painted straight into a given box, which their widget does too.
 */
#include "pages/text/text_entries.h"

#include "common/utils/list/shared_entries.h"
#include "common/utils/list/text_cache_item.h"
#include "pages/text/body_decoration.h"
#include "pages/text/fx_item.h"
#include "pages/text/text_line_painter.h"

#include <QHBoxLayout>
#include <QPainter>

QWidget* FxItemBuilder::builder(QWidget* parent, int, double) {
  return new FxItem(context, turnController, page, pageNumber, pageCount, cacheItem, parent);
}

namespace {
// A line drawn as a widget, for a list that builds its rows.
class LineView final : public QWidget {
 public:
  LineView(const ListItemBuilder* entry, QWidget* parent) : QWidget(parent), entry_(entry) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    entry_->paintItem(painter, rect());
  }

 private:
  // Borrowed from the list: the widget must be gone before its entry is.
  const ListItemBuilder* entry_;
};
}  // namespace

QWidget* ListItemBuilder::builder(QWidget* parent, int, double) { return new LineView(this, parent); }

void ListItemBuilder::paintItem(QPainter& painter, const QRectF& box) const {
  // The box's width is not used, as the line is already laid out.
  TextLinePainter::paint(painter, *line, context.decoration->style, box.left(), box.top(), box.height());
}

QWidget* CommentsLineBuilder::builder(QWidget* parent, int, double) {
  auto* box = new QWidget(parent);
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new CommentsTile(cacheItem->bookId, cacheItem->chapterId, line->section->sign,
                                     std::min(line->higth, rowHeight), host, box),
                    0, Qt::AlignCenter);
  return box;
}
