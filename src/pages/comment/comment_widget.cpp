/*
 * Lays out a page of top-level comments: a title bar, a pull-to-refresh list and a write bar, all
 * fed by one controller. The controller becomes a child of the page, and the destructor disposes
 * of it before the children are deleted.
 */
#include "pages/comment/comment_widget.h"

#include "common/widgets/back_app_bar.h"
#include "pages/comment/controller/comment_controller.h"
#include "pages/comment/widget/comment_rows.h"
#include "pages/comment/widget/write_bottom_widget.h"

#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

CommentWidget::CommentWidget(CommentController* controller, CommentService* commentService, QWidget* parent)
    : QWidget(parent), controller_(controller), commentService_(commentService) {
  setObjectName(QStringLiteral("CommentWidget"));
  controller_->setParent(this);
  // A palette, not a style sheet: a sheet here would style every row below it,
  // and the rows' paints while the list scrolls would go through it.
  setAutoFillBackground(true);
  QPalette background = palette();
  background.setColor(QPalette::Window, Qt::white);
  setPalette(background);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  appBar_ = new BackAppBar(controller_->title.value(), this);
  // The bar starts with the title's current value, and the binding writes later titles into its
  // label.
  controller_->title.bind(appBar_, [bar = appBar_](const QString& title) { bar->titleLabel()->setText(title); });
  column->addWidget(appBar_);
  // The rows are given the page's background colour, taken from the same palette.
  list_ = new NewPullOrdinaryRefreshWidget(&controller_->pullRefresherOrdinaryController(),
                                           CommentRows::list(controller_, true, background.color(QPalette::Window)),
                                           true, true, this);
  column->addWidget(list_, 1);
  writeBar_ = new WriteBottomWidget(
      controller_->userService(),
      [this] {
        // A target left by an earlier reply would turn the new comment into an answer, so it is
        // cleared before the keyboard opens without a hint or a root.
        controller_->replyTarget.reset();
        controller_->popUpKeyboard(this, std::nullopt, std::nullopt);
      },
      this);
  column->addWidget(writeBar_);
}

CommentWidget::~CommentWidget() { controller_->dispose(); }
