/*
 * Lays a fixed header over a chapter list and keeps both in step with the shared state. The list
 * is built from the book, and its size is counted anew at each bookChanged; the order button
 * writes to the shared controllor. Mouse events on the header only switch the sheet's own
 * scrolling off and on, from a press through moves to the release.
 */
#include "common/utils/panel/chapter_info_widget.h"

#include "common/extension/sliding_sheet.h"
#include "common/services/book_info_state.h"
#include "common/utils/list/chapter_title_list_controllor.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/rotating_widget.h"
#include "platform/scroll_controller.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <cmath>

namespace {
const QColor kSurface(0xF8, 0xF5, 0xF5);
constexpr QSize kGrip(50, 4);
}  // namespace

// A null controllor is allowed: the toggle then starts at order 0 and clicks do nothing.
ChapterInfoWidget::ChapterInfoWidget(platform::ScrollController* scrollController, SlidingSheetController* sheet,
                                     ChapterTitleListControllor* controllor, std::shared_ptr<BookInfoState> book,
                                     ChapterTitleList::OnTap onTap, QWidget* parent)
    : QWidget(parent), sheet_(sheet), controllor_(controllor), count_(new QLabel(this)), order_(new QToolButton) {
  count_->setTextFormat(Qt::PlainText);
  MaterialIcon::applyTo(order_, QStringLiteral("sort"));
  rotating_ = new RotatingWidget(order_, controllor ? controllor->order() : 0, this);
  connect(order_, &QToolButton::clicked, this, [this] {
    // Flips between the two orders: 0 becomes 1, and 1 becomes 0.
    if (controllor_) controllor_->setOrderBy(1 - controllor_->order());
  });
  list_ = new ChapterTitleList(std::move(onTap), std::move(book), controllor, scrollController, this);
  // Needs list_, so it is defined after the list is built. The direct call below fills the label
  // at once, since the signal reports later changes only.
  const auto count = [this] { count_->setText(QStringLiteral("数量:") + QString::number(list_->list().size())); };
  count();
  if (BookInfoState* state = list_->bookState()) connect(state, &BookInfoState::bookChanged, this, count);
}

void ChapterInfoWidget::resizeEvent(QResizeEvent*) {
  count_->setGeometry(20, 0, 160, kHeaderHeight);
  const QSize turn = rotating_->sizeHint();
  rotating_->setGeometry(width() - turn.width() - 12, (kHeaderHeight - turn.height()) / 2, turn.width(), turn.height());
  list_->setGeometry(0, kHeaderHeight, width(), std::max(0, height() - kHeaderHeight));
}

void ChapterInfoWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath surface;
  const double r = 16;
  const QRectF box = rect();
  surface.addRoundedRect(box, r, r);
  surface.addRect(box.adjusted(0, r, 0, 0));
  painter.fillPath(surface.simplified(), kSurface);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xBB, 0xBB, 0xBB));
  painter.drawRoundedRect(QRectF((width() - kGrip.width()) / 2.0, 12, kGrip.width(), kGrip.height()), 2, 2);
}

// A sideways drag on the header is no sheet drag.
void ChapterInfoWidget::mousePressEvent(QMouseEvent* event) { dragFrom_ = event->position(); }

void ChapterInfoWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!dragFrom_ || !sheet_) return;
  // Measured from the press, not from the last move: (12, 5) stops the sheet, (5, 12) and a tie
  // leave it alone. Once stopped it stays so until the release, even if the drag turns vertical.
  const QPointF d = event->position() - *dragFrom_;
  if (std::abs(d.x()) > std::abs(d.y())) sheet_->setScrollingEnabled(false);
}

void ChapterInfoWidget::mouseReleaseEvent(QMouseEvent*) {
  // Runs after a vertical drag or a plain click too, where scrolling was never switched off.
  if (dragFrom_ && sheet_) sheet_->setScrollingEnabled(true);
  dragFrom_.reset();
}
