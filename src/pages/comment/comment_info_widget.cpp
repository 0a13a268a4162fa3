/*
 * Builds the page of one root comment: a title bar, a pull-to-refresh list of replies and a write
 * bar. The root is the list's first sliver, so it scrolls with the replies. makeHeader creates
 * that sliver's widget and showRoot fills it, again whenever the controller emits rootChanged.
 * Replies go through the controller's popUpKeyboard, with replyTarget set or cleared just before.
 */
#include "pages/comment/comment_info_widget.h"

#include "common/services/comment_service.h"
#include "common/utils/tools/counts.h"
#include "common/utils/tools/tips.h"
#include "common/widgets/back_app_bar.h"
#include "common/widgets/my_divider.h"
#include "pages/comment/controller/info_comment_controller.h"
#include "pages/comment/widget/comment_rows.h"
#include "pages/comment/widget/replise_message_widget.h"
#include "pages/comment/widget/write_bottom_widget.h"
#include "platform/sliver.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

// An unknown total is counted as 0.
QString CommentInfoWidget::captionText(std::optional<qint64> repliesTotal) {
  return QStringLiteral("相关回复共") + Counts::text(repliesTotal.value_or(0)) + QStringLiteral("条");
}

CommentInfoWidget::CommentInfoWidget(InfoCommentController* controller, CommentService* commentService, QWidget* parent)
    : QWidget(parent), controller_(controller), commentService_(commentService) {
  setObjectName(QStringLiteral("CommentInfoWidget"));
  // As a child, the controller is deleted with this widget, after the destructor body has called
  // dispose.
  controller_->setParent(this);
  // A plain QWidget subclass paints a style sheet background only with this attribute. The id
  // selector keeps the white from the child widgets.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#CommentInfoWidget { background: white; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new BackAppBar(QStringLiteral("评论详情"), this));
  QPointer<CommentInfoWidget> self(this);
  NewPullOrdinaryRefreshWidget::Builder rows = CommentRows::list(controller_, false, Qt::white);
  // The builder wraps the one for the rows and puts a new header in front on every build. self
  // guards against a build after the page is gone.
  list_ = new NewPullOrdinaryRefreshWidget(
      &controller_->pullRefresherOrdinaryController(),
      [self, rows](QWidget* context) {
        PullContent content = rows(context);
        if (self)
          content.slivers.insert(content.slivers.begin(), std::make_unique<platform::BoxSliver>(self->makeHeader()));
        return content;
      },
      true, true, this);
  column->addWidget(list_, 1);
  writeBar_ = new WriteBottomWidget(
      controller_->userService(), [this] { writeToRoot(); }, this);
  column->addWidget(writeBar_);
  connect(controller_, &InfoCommentController::rootChanged, this, &CommentInfoWidget::showRoot);
}

// dispose runs while the list and the other children still exist; QWidget's destructor deletes
// them afterwards.
CommentInfoWidget::~CommentInfoWidget() { controller_->dispose(); }

// Replaces rootHolder_ and caption_ with those of the new header, so showRoot works on the latest
// one. Both must be set before showRoot is called at the end.
QWidget* CommentInfoWidget::makeHeader() {
  auto* header = new QWidget;
  auto* column = new QVBoxLayout(header);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  rootHolder_ = new QVBoxLayout;
  column->addLayout(rootHolder_);
  auto* band = new QWidget(header);
  band->setObjectName(QStringLiteral("RootBand"));
  band->setAttribute(Qt::WA_StyledBackground);
  band->setStyleSheet(QStringLiteral("#RootBand { background: rgba(0, 0, 0, 30); }"));
  band->setFixedHeight(10);
  column->addWidget(band);
  caption_ = new QLabel(header);
  caption_->setObjectName(QStringLiteral("RepliesCaption"));
  caption_->setContentsMargins(16, 10, 16, 10);
  caption_->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600;"));
  column->addWidget(caption_);
  column->addWidget(MyDivider::VERTICAL_COMMONTS(header));
  showRoot();
  return header;
}

void CommentInfoWidget::showRoot() {
  // rootChanged can come before the list has built a header. Nothing is lost, as makeHeader calls
  // showRoot itself.
  if (!rootHolder_) return;
  if (rootRow_) {
    // deleteLater waits for the event loop, so the old row is hidden at once. The delay also lets
    // a row be replaced while one of its own callbacks is running.
    rootRow_->hide();
    rootRow_->deleteLater();
    rootRow_ = nullptr;
  }
  const std::optional<QvCommentVO>& root = controller_->rootQvCommentVO;
  caption_->setText(captionText(root ? root->repliesTotal : std::nullopt));
  if (!root) return;
  // The callbacks hold a guarded pointer and do nothing once the controller is gone.
  QPointer<InfoCommentController> c(controller_);
  rootRow_ = new RepliseMessageWidget(
      *root, nullptr,
      [c] {
        if (c) c->evaluateRoot(CommentMark::like);
      },
      [c] {
        if (c) c->evaluateRoot(CommentMark::boredom);
      },
      [this, c] {
        // The root is read at the press, not when the row was made, so a root that has since
        // changed or gone is noticed.
        if (!c || !c->rootQvCommentVO) return;
        c->replyTarget = c->rootQvCommentVO;
        c->popUpKeyboard(this, CommentRows::replyHint(*c->rootQvCommentVO), std::nullopt);
      },
      {}, false, true, caption_->parentWidget());
  rootHolder_->addWidget(rootRow_);
}

// Unlike the row's reply, this clears replyTarget and passes the root as the last argument, so a
// target from an earlier reply does not stay.
void CommentInfoWidget::writeToRoot() {
  controller_->replyTarget.reset();
  if (!controller_->rootQvCommentVO) {
    // Nothing to answer: say so instead of taking a text that goes nowhere.
    Tips::tip(QStringLiteral("提示"), QStringLiteral("评论不存在"));
    return;
  }
  controller_->popUpKeyboard(this, std::nullopt, controller_->rootQvCommentVO);
}
