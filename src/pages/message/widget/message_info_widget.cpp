/*
 * Shows a list of notices as cards in a scroll area and carries out the jump behind each. The
 * constructor builds the whole list once from bodies_; nothing is rebuilt afterwards. A tap on a
 * card's action label or book box goes to runAction, which has noticeJump interpret the body and
 * passes the result to the details service or the comment service. Both services are held by
 * reference, so they must outlive the widget.
 */
#include "pages/message/widget/message_info_widget.h"

#include "common/services/comment_service.h"
#include "common/services/details_service.h"
#include "common/widgets/back_app_bar.h"
#include "common/widgets/elided_label.h"
#include "common/widgets/network_picture.h"
#include "common/widgets/p_network_image.h"
#include "common/widgets/tappable.h"
#include "pages/message/utils/message_event_type.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The book's picture of a book notice, cropped to fill its rounded box; grey until it comes.
class NoticeCover : public QWidget {
 public:
  // The callback repaints only after a successful load, so a failed one leaves the grey box as it
  // is.
  NoticeCover(const QString& url, QWidget* parent)
      : QWidget(parent), picture_(this, url, [this](bool ok) {
          if (ok) update();
        }) {
    setObjectName(QStringLiteral("NoticeCover"));
    setFixedSize(MessageInfoWidget::kCoverSize);
    // Comes after setFixedSize, so that size() is already the 70 by 90 of the cover.
    picture_.fit(size());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    // The clip is set before either branch paints, so the grey placeholder gets the same rounded
    // corners as the picture.
    painter.setClipPath(clip);
    if (picture_.image().isNull())
      painter.fillRect(rect(), QColor(0xE0, 0xE0, 0xE0));
    else
      paintCover(painter, QRectF(rect()), picture_.image());
  }

 private:
  static constexpr double kRadius = 6;
  NetworkPicture picture_;
};

ElidedLabel* oneLine(const QString& text, const QString& style, QWidget* parent) {
  auto* label = new ElidedLabel(text, parent);
  label->setStyleSheet(style);
  return label;
}

// Takes the jump by value because the coroutine can suspend at co_await: its own copy survives
// there, while the local in runAction is gone once that returns. The details service is a
// reference and has to live until the coroutine ends.
QCoro::Task<> openReading(DetailsService& details, NoticeJump jump) {
  std::optional<BookDetailResponse> book = co_await details.getBookPriorityCache(jump.bookId);
  if (!book) co_return;  // the details service has shown its tip
  // The chapter is passed on as an optional, so a notice without a chapterId still opens its book.
  details.jumpToReading(*book, ReadingJump{.chapterId = jump.chapterId});
}

}  // namespace

// Safe to call for a notice that leads nowhere: the kind is then none and nothing happens.
void MessageInfoWidget::runAction(const LocalMessageBody& body) {
  const NoticeJump jump = noticeJump(body);
  switch (jump.kind) {
    case NoticeJump::Kind::none:
      return;
    case NoticeJump::Kind::reading:
      // The returned task is not awaited. A QCoro task starts at once and runs on by itself after
      // the task object is dropped.
      openReading(detailsService_, jump);
      return;
    case NoticeJump::Kind::comments:
      commentService_.toComments(jump.subjectId, jump.title);
      return;
    case NoticeJump::Kind::commentInfo:
      commentService_.toDetailPage(jump.subjectId, std::nullopt, jump.rootId);
      return;
  }
}

MessageInfoWidget::MessageInfoWidget(DetailsService& detailsService, CommentService& commentService,
                                     std::vector<LocalMessageBody> bodies, const QString& title, QWidget* parent)
    : QWidget(parent), detailsService_(detailsService), commentService_(commentService), bodies_(std::move(bodies)) {
  setObjectName(QStringLiteral("MessageInfoWidget"));
  // A QWidget subclass paints a style sheet background only with this attribute set.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#MessageInfoWidget { background: #F5F5F5; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new BackAppBar(title, this));
  auto* scroll = new QScrollArea(this);
  // Lets the list widget grow to the viewport, which gives the stretch at the end of the list room
  // to work.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The list takes the window's width: its texts are cut or wrapped, never scrolled sideways.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("NoticeList"));
  list->setStyleSheet(QStringLiteral("#NoticeList { background: #F5F5F5; }"));
  auto* entries = new QVBoxLayout(list);
  entries->setContentsMargins(12, 8, 12, 12);
  entries->setSpacing(6);
  // Reads the member, not the parameter: `bodies` was moved from in the initializer list and holds
  // nothing dependable here.
  for (const LocalMessageBody& body : bodies_) {
    entries->addWidget(
        plainLabel(body.noticeTime.value_or(QString()), QStringLiteral("font-size: 11px; color: #9E9E9E;"), list), 0,
        Qt::AlignHCenter);
    auto* card = new QWidget(list);
    card->setObjectName(QStringLiteral("NoticeCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#NoticeCard { background: white; border-radius: 6px; }"));
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(12, 10, 12, 10);
    auto* head = new QHBoxLayout;
    auto* heading = oneLine(body.title.value_or(QString()), QStringLiteral("font-size: 15px; font-weight: 600;"), card);
    head->addWidget(heading, 1);
    if (noticeHasAction(body)) {
      // The lambda keeps its own copy of the body, so a later tap does not depend on the loop's
      // reference.
      auto* look = new Tappable([this, body] { runAction(body); }, card);
      look->setObjectName(QStringLiteral("NoticeAction"));
      auto* l = new QHBoxLayout(look);
      l->setContentsMargins(0, 0, 0, 0);
      l->addWidget(plainLabel(QStringLiteral("点击查看 >"), QStringLiteral("color: #1E88E5; font-size: 13px;"), look));
      head->addWidget(look);
    }
    inner->addLayout(head);
    // The same value as kBookNotice in the message utilities; the two have to change together. A
    // notice without an event type counts as 0 and gets the plain wrapped text.
    if (body.messageEventType.value_or(0) != 3) {
      auto* content =
          plainLabel(body.content.value_or(QString()), QStringLiteral("font-size: 14px; color: #424242;"), card);
      content->setWordWrap(true);
      // Wraps at the card's width, however long a word the server sends.
      content->setMinimumWidth(1);
      inner->addWidget(content);
    } else {
      // Picture and texts side by side, the texts one line each beside the picture's top.
      auto* box = new Tappable([this, body] { runAction(body); }, card);
      box->setObjectName(QStringLiteral("BookNoticeBox"));
      box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
      auto* h = new QHBoxLayout(box);
      h->setContentsMargins(0, 4, 0, 0);
      h->setSpacing(10);
      h->addWidget(new NoticeCover(body.imageUrl.value_or(QString()), box), 0, Qt::AlignTop);
      auto* texts = new QVBoxLayout;
      texts->setSpacing(6);
      // Text that is not a JSON object parses to an empty one, so the title line is then blank.
      // The box is still shown, but a tap on it does nothing, since noticeJump finds no bookId.
      const QJsonObject param = QJsonDocument::fromJson(body.jumpParam.value_or(QString()).toUtf8()).object();
      texts->addWidget(
          oneLine(param.value(QStringLiteral("title")).toString(), QStringLiteral("font-size: 14px;"), box));
      texts->addWidget(
          oneLine(body.content.value_or(QString()), QStringLiteral("font-size: 13px; color: #757575;"), box));
      // Takes up the height left beside the taller cover, which keeps both lines at the top.
      texts->addStretch();
      h->addLayout(texts, 1);
      inner->addWidget(box);
    }
    entries->addWidget(card);
  }
  // Holds a short list at the top instead of spreading its cards over the height.
  entries->addStretch();
  scroll->setWidget(list);
  column->addWidget(scroll, 1);
}
