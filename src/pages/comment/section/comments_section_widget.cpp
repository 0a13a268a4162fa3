/*
 * Builds the comment sheet from top to bottom: grip strip, comment list, write bar. The list takes
 * its items from the controller and its scrolling from the sheet, and the grip switches that
 * scrolling off while it is held. The write bar starts a new comment through the same controller
 * that the rows use for replies.
 */
#include "pages/comment/section/comments_section_widget.h"

#include "common/extension/sliding_sheet.h"
#include "pages/comment/controller/section_comments_controller.h"
#include "pages/comment/widget/comment_rows.h"
#include "pages/comment/widget/write_bottom_widget.h"
#include "platform/pointer_router.h"
#include "platform/scroll_controller.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Used for both the painted panel and the row backgrounds, so the rows blend into the sheet.
const QColor kPanel(0xFA, 0xFA, 0xFA);

// The dark grip bar in the middle of the strip. While it is held the sheet follows
// the finger, not its inner list; the sheet has seen the release before the list
// may scroll again.
class Grip : public QWidget, public platform::PointerHandler {
 public:
  Grip(SlidingSheetController* sheet, QWidget* parent) : QWidget(parent), sheet_(sheet) {
    platform::PointerRouter::attach(this, this);
  }

  Role pointerDown(const platform::PointerEvent&) override {
    if (sheet_) sheet_->setScrollingEnabled(false);
    return Role::listener;
  }
  void pointerMove(const platform::PointerEvent&) override {}
  void pointerUp(const platform::PointerEvent&) override { letGo(); }
  // A cancelled touch must let go too, or the sheet's scrolling would stay off.
  void pointerCancel(const platform::PointerEvent&) override { letGo(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x61, 0x61, 0x61));
    // Centred and 36 wide: in a strip 400 wide it runs from 182 to 218, and from 2 to 6 in height.
    const QRectF bar(width() / 2.0 - 18, 2, 36, 4);
    painter.drawRoundedRect(bar, 2, 2);
  }

 private:
  void letGo() {
    // Queued, so scrolling returns after the current event has been handled. The call is dropped
    // if the grip is destroyed first, and does nothing if the sheet is gone.
    QMetaObject::invokeMethod(
        this,
        [sheet = sheet_] {
          if (sheet) sheet->setScrollingEnabled(true);
        },
        Qt::QueuedConnection);
  }

  QPointer<SlidingSheetController> sheet_;
};

}  // namespace

CommentsSectionWidget::CommentsSectionWidget(CommentService* commentService, SectionCommentsController* controller,
                                             SlidingSheetController* sheet, platform::ScrollController* scroll,
                                             QWidget* parent)
    : QWidget(parent), commentService_(commentService), controller_(controller) {
  setObjectName(QStringLiteral("CommentsSectionWidget"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  strip_ = new Grip(sheet, this);
  strip_->setObjectName(QStringLiteral("SheetStrip"));
  strip_->setFixedHeight(kStripHeight);
  column->addWidget(strip_);
  // The gap is 45 - 8 = 37, which puts the list's top at kListTop.
  column->addSpacing(kListTop - kStripHeight);

  NewPullOrdinaryRefreshWidget::Builder rows = CommentRows::list(controller_, true, kPanel);
  // The builder below can run long after this constructor, so it holds the scroll controller by a
  // pointer that turns null with it.
  QPointer<platform::ScrollController> attached(scroll);
  list_ = new NewPullOrdinaryRefreshWidget(
      &controller_->pullRefresherOrdinaryController(),
      [rows, attached](QWidget* context) {
        PullContent content = rows(context);
        content.controller = attached;
        return content;
      },
      false, false, this);
  column->addWidget(list_, 1);
  QPointer<SectionCommentsController> c(controller_);
  writeBar_ = new WriteBottomWidget(
      controller_->userService(),
      [this, c] {
        if (!c) return;
        // A row's reply button leaves its comment in replyTarget, and popUpKeyboard falls back to
        // that. Without clearing it, a new comment would be posted as a reply.
        c->clearReplyTarget();
        c->popUpKeyboard(this, std::nullopt, std::nullopt);
      },
      this);
  column->addWidget(writeBar_);
}

void CommentsSectionWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath panel;
  const QRectF box = rect();
  // The shape reaches 16 below the widget, so the lower round corners are clipped away. At height
  // 300 it ends at 316, and just the top corners look round.
  panel.addRoundedRect(box.adjusted(0, 0, 0, 16), 16, 16);
  painter.fillPath(panel, kPanel);
}
