/*
 * Lists the stored message subjects and opens the one that is tapped. On opening, start reads the
 * stored list, waits for the shell's pull and reads again; read loads through MessageController,
 * and showSubjects turns subjects_ into rows once no read is left in progress. Row i in the layout
 * stands for subjects_[i], with a stretch after the last row. The coroutines can resume after the
 * page has been deleted, so they check a QPointer before they touch members again.
 */
#include "pages/message/message_page.h"

#include "common/services/user_service.h"
#include "common/widgets/back_app_bar.h"
#include "common/widgets/corner_mark_widget.h"
#include "common/widgets/elided_label.h"
#include "common/widgets/my_divider.h"
#include "common/widgets/network_avatar.h"
#include "common/widgets/tappable.h"
#include "pages/application/application_controller.h"
#include "pages/message/controller/message_controller.h"
#include "pages/message/dialogue_chat_page.h"
#include "pages/message/utils/message_event_type.h"
#include "platform/navigator.h"
#include "platform/services.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// One subject: picture with unread mark, title above subtitle and time, and a divider below. The
// row keeps no copy of the subject; later changes of the count go through setUnread.
class SubjectRow : public Tappable {
 public:
  SubjectRow(const LocalMessageSubject& subject, std::function<void()> onTap, QWidget* parent)
      : Tappable(std::move(onTap), parent) {
    setObjectName(QStringLiteral("SubjectRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(20, 12, 16, 12);
    row->setSpacing(15);
    auto* image =
        new NetworkAvatar(subject.imageUrl.value_or(QString()), {MessagePage::kImageSize, 6, QString()}, this);
    // A child of the picture, so its offset counts from the picture's left edge.
    mark = new CornerMarkWidget(0, 0, image);
    mark->setObjectName(QStringLiteral("UnreadMark"));
    setUnread(static_cast<int>(subject.unreadNum.value_or(0)));
    row->addWidget(image);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    // Server texts: one line each, cut at the row's width.
    auto* title = new ElidedLabel(subject.title.value_or(QString()), this);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    texts->addWidget(title);
    const QString subtitle = subject.subtitle.value_or(QString());
    // Without a subtitle a fixed hint takes the line, and the time is left out.
    if (subtitle.isEmpty()) {
      texts->addWidget(
          plainLabel(QStringLiteral("还没有新通知~"), QStringLiteral("font-size: 13px; color: #9E9E9E;"), this));
    } else {
      auto* line = new QHBoxLayout;
      auto* sub = new ElidedLabel(subtitle, this);
      sub->setStyleSheet(QStringLiteral("font-size: 13px; color: #757575;"));
      // The subtitle takes the spare width and is cut first, which leaves the time its own width.
      line->addWidget(sub, 1);
      line->addWidget(plainLabel(subject.lastNoticeTime.value_or(QString()),
                                 QStringLiteral("font-size: 11px; color: #9E9E9E;"), this));
      texts->addLayout(line);
    }
    row->addLayout(texts, 1);
    column->addLayout(row);
    auto* divider = new DividerLine(Qt::Horizontal, 1, MessagePage::kDividerIndent, 0, QColor(0xEE, 0xEE, 0xEE), this);
    divider->setFixedHeight(1);
    column->addWidget(divider);
  }
  // A read subject shows no mark; the mark keeps inside the picture's top right corner.
  void setUnread(int count) {
    // The count is set before the width is read, so the offset fits the mark as it now is: a mark
    // 20 wide on the 60 px picture starts at 40 and ends at its right edge.
    mark->setCount(count);
    mark->setLeftOffset(MessagePage::kImageSize - mark->width());
    mark->setVisible(count > 0);
  }
  CornerMarkWidget* mark;
};

}  // namespace

MessagePage::MessagePage(const UserService& userService, MessageService& messageService, ApplicationController* shell,
                         NoticePages noticePages, QWidget* parent)
    : QWidget(parent),
      userService_(userService),
      messageService_(messageService),
      shell_(shell),
      noticePages_(std::move(noticePages)) {
  setObjectName(QStringLiteral("MessagePage"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#MessagePage { background: white; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new BackAppBar(QStringLiteral("消息"), this));
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The list takes the window's width: its texts are cut or wrapped, never scrolled sideways.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rows_ = new QWidget;
  rows_->setObjectName(QStringLiteral("SubjectRows"));
  rowsLayout_ = new QVBoxLayout(rows_);
  rowsLayout_->setContentsMargins(0, 0, 0, 0);
  rowsLayout_->setSpacing(0);
  // Keeps a short list at the top. It must stay the layout's last item: rowAt and showSubjects
  // leave the last item out by count.
  rowsLayout_->addStretch();
  scroll->setWidget(rows_);
  column->addWidget(scroll, 1);
  // Comes last because the coroutine runs at once into read and showSubjects, which need
  // rowsLayout_.
  start();
}

QCoro::Task<> MessagePage::start() {
  QPointer<MessagePage> self(this);
  // Not awaited, so the pull starts without waiting for the stored list. The two reads may
  // therefore overlap, which reads_ allows for.
  read();
  try {
    // Without a shell there is nothing to wait for, and the second read follows directly.
    if (shell_) co_await shell_->handlePullMessage();
  } catch (...) {
    co_return;  // the first list stays
  }
  if (!self) co_return;
  co_await self->read();
}

QCoro::Task<> MessagePage::read() {
  QPointer<MessagePage> self(this);
  // A count, not a flag: with two reads under way it is 2, the first to end brings it to 1 and
  // shows nothing, and the second brings it to 0 and shows the rows.
  ++reads_;
  showSubjects();
  std::vector<LocalMessageSubject> subjects;
  // An exception must not skip the decrement below, or the list would stay hidden for good. After
  // a failed load `subjects` is empty and the page has no rows.
  try {
    subjects = co_await MessageController::loadData(userService_);
  } catch (...) {
  }
  if (!self) co_return;
  --reads_;
  subjects_ = std::move(subjects);
  showSubjects();
}

QWidget* MessagePage::rowAt(int i) const {
  // The last item is the stretch, not a row: three subjects make a count of 4, so 0 to 2 are
  // accepted and 3 gives null.
  QLayoutItem* item = i >= 0 && i + 1 < rowsLayout_->count() ? rowsLayout_->itemAt(i) : nullptr;
  return item ? item->widget() : nullptr;
}

void MessagePage::showSubjects() {
  while (rowsLayout_->count() > 1) {
    QLayoutItem* item = rowsLayout_->takeAt(0);
    if (QWidget* w = item->widget()) {
      // Hidden at once but deleted later, since a row may still be handling the event that led
      // here. takeAt hands over the layout item, which is deleted separately from its widget.
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  if (reads_ > 0) return;  // nothing while a read is on its way
  for (int i = 0; i < static_cast<int>(subjects_.size()); ++i) {
    QPointer<MessagePage> self(this);
    // A row holds only its index, so subjects_ may not be reordered or replaced without building
    // the rows anew.
    rowsLayout_->insertWidget(i, new SubjectRow(
                                     subjects_[static_cast<size_t>(i)],
                                     [self, i] {
                                       if (self) self->open(i);
                                     },
                                     rows_));
  }
  emit subjectsShown();
}

QCoro::Task<> MessagePage::open(int index) {
  if (index < 0 || index >= static_cast<int>(subjects_.size())) co_return;
  QPointer<MessagePage> self(this);
  // A copy, because a read that ends during the await below can replace subjects_.
  LocalMessageSubject subject = subjects_[static_cast<size_t>(index)];
  // The mark goes at once, ahead of the stored state: for notices readMessage stores it below, for
  // a dialogue the chat's controller does so when it starts.
  subjects_[static_cast<size_t>(index)].unreadNum = 0;
  if (auto* row = dynamic_cast<SubjectRow*>(rowAt(index))) row->setUnread(0);
  QPointer<platform::Navigator> navigator = platform::Navigator::of(this);
  if (!navigator) navigator = platform::Navigator::root();
  const QString key = subject.subject.value_or(QString());
  const QString title = subject.title.value_or(QString());
  if (subject.messageType.value_or(0) != 0) {
    std::vector<LocalMessageBody> bodies = co_await MessageController::readMessage(messageService_, key);
    // Either may have been deleted while the bodies were read; the subject is then marked read,
    // but no page opens.
    if (!self || !navigator) co_return;
    navigator->push(platform::RoutePage{
        QStringLiteral("/message_info"),
        [make = self->noticePages_, bodies, title](const platform::Route&) -> QWidget* { return make(bodies, title); },
        nullptr});
    co_return;
  }
  const QString me = userService_.userId().value_or(QString());
  DialogueChatPage::open(this, key, dialogueToUser(key, me), title, subject.imageUrl.value_or(QString()));
}
