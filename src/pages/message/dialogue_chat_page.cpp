#include "pages/message/dialogue_chat_page.h"

#include "common/services/user_service.h"
#include "common/utils/tools/date_time_formatter.h"
#include "common/widgets/back_app_bar.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/network_avatar.h"
#include "pages/message/controller/dialogue_chat_controller.h"
#include "platform/navigator.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace {

const QColor kMine(0x95, 0xEC, 0x69);
const QColor kPeer(Qt::white);
constexpr int kPointer = 6;
constexpr int kAvatar = 40;

// Rounded text with a small pointer towards the avatar.
class Bubble : public QLabel {
 public:
  Bubble(const QString& text, bool mine, QWidget* parent) : QLabel(parent), mine_(mine) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setMaximumWidth(240);
    setContentsMargins(mine ? 10 : 10 + kPointer, 8, mine ? 10 + kPointer : 10, 8);
    setStyleSheet(QStringLiteral("font-size: 15px; color: #111111;"));
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect()).adjusted(mine_ ? 0 : kPointer, 0, mine_ ? -kPointer : 0, 0);
    QPainterPath path;
    path.addRoundedRect(body, 6, 6);
    const double y = std::min(20.0, body.height() / 2);
    QPolygonF tip;
    if (mine_) {
      tip << QPointF(body.right(), y - kPointer) << QPointF(body.right() + kPointer, y)
          << QPointF(body.right(), y + kPointer);
    } else {
      tip << QPointF(body.left(), y - kPointer) << QPointF(body.left() - kPointer, y)
          << QPointF(body.left(), y + kPointer);
    }
    path.addPolygon(tip);
    painter.fillPath(path.simplified(), mine_ ? kMine : kPeer);
    painter.end();
    QLabel::paintEvent(event);
  }

 private:
  bool mine_;
};

}  // namespace

DialogueChatPage::DialogueChatPage(DialogueChatController* controller, QString title, QString imageUrl, QWidget* parent)
    : QWidget(parent), controller_(controller), imageUrl_(std::move(imageUrl)) {
  setObjectName(QStringLiteral("DialogueChatPage"));
  controller_->setParent(this);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#DialogueChatPage { background: #EDEDED; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new BackAppBar(title, this);
  bar->titleLabel()->setAlignment(Qt::AlignCenter);
  column->addWidget(bar);

  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  lines_ = new QWidget;
  lines_->setObjectName(QStringLiteral("ChatLines"));
  lines_->setStyleSheet(QStringLiteral("#ChatLines { background: #EDEDED; }"));
  linesLayout_ = new QVBoxLayout(lines_);
  linesLayout_->setContentsMargins(12, 12, 12, 12);
  linesLayout_->setSpacing(12);
  linesLayout_->addStretch();  // few lines stand at the bottom, by the input
  scroll_->setWidget(lines_);
  lines_->installEventFilter(this);
  column->addWidget(scroll_, 1);

  auto* inputBar = new QWidget(this);
  inputBar->setObjectName(QStringLiteral("ChatInputBar"));
  inputBar->setAttribute(Qt::WA_StyledBackground);
  inputBar->setStyleSheet(QStringLiteral("#ChatInputBar { background: #F7F7F7; border-top: 1px solid #DDDDDD; }"));
  auto* row = new QHBoxLayout(inputBar);
  row->setContentsMargins(10, 8, 10, 8);
  input_ = new QPlainTextEdit(inputBar);
  input_->setPlaceholderText(QStringLiteral("请输入内容"));
  input_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; border: none; border-radius: 4px; }"));
  const int line = input_->fontMetrics().lineSpacing();
  input_->setMinimumHeight(line + 16);
  input_->setMaximumHeight(3 * line + 16);
  input_->setFixedHeight(line + 16);
  connect(input_->document(), &QTextDocument::contentsChanged, this, [this, line] {
    const int lines = std::clamp(static_cast<int>(input_->document()->size().height()), 1, 3);
    input_->setFixedHeight(lines * line + 16);
  });
  send_ = new QPushButton(QStringLiteral("发送"), inputBar);
  send_->setObjectName(QStringLiteral("ChatSend"));
  send_->setStyleSheet(QStringLiteral(
      "QPushButton { background: #07C160; color: white; border: none; border-radius: 4px; padding: 6px 14px; }"));
  connect(send_, &QPushButton::clicked, this, &DialogueChatPage::onSend);
  row->addWidget(input_, 1);
  row->addWidget(send_, 0, Qt::AlignBottom);
  column->addWidget(inputBar);

  connect(controller_, &DialogueChatController::rowsChanged, this, &DialogueChatPage::showRows);
  controller_->start();
}

DialogueChatPage::~DialogueChatPage() { controller_->stop(); }

bool DialogueChatPage::eventFilter(QObject* watched, QEvent* event) {
  // A tap on the lines puts the keyboard away.
  if (watched == lines_ && event->type() == QEvent::MouseButtonPress) input_->clearFocus();
  return QWidget::eventFilter(watched, event);
}

void DialogueChatPage::open(QWidget* context, QString subject, QString toUserId, QString title, QString imageUrl) {
  platform::Navigator* navigator = context ? platform::Navigator::of(context) : nullptr;
  if (!navigator) navigator = platform::Navigator::root();
  if (!navigator) return;
  navigator->push(platform::RoutePage{QStringLiteral("/dialogue_chat"),
                                      [subject, toUserId, title, imageUrl](const platform::Route&) -> QWidget* {
                                        return new DialogueChatPage(new DialogueChatController(subject, toUserId),
                                                                    title, imageUrl);
                                      },
                                      nullptr});
}

void DialogueChatPage::onSend() {
  const QString typed = input_->toPlainText();
  if (!DialogueChatController::sendable(typed)) return;  // the input keeps its text
  input_->clear();
  controller_->send(typed);
}

void DialogueChatPage::showRows(bool countChanged) {
  QScrollBar* bar = scroll_->verticalScrollBar();
  const bool wasNearEnd = !firstShown_ || bar->maximum() - bar->value() <= kNearEnd;
  firstShown_ = true;
  // Everything but the stretch goes.
  while (linesLayout_->count() > 1) {
    QLayoutItem* item = linesLayout_->takeAt(1);
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  const QString myPortrait = UserService::to().profile().portraitUrl.value_or(QString());
  const QList<LocalMessageBody>& rows = controller_->rows();
  for (int i = 0; i < rows.size(); ++i) {
    const LocalMessageBody& r = rows[i];
    auto* entry = new QWidget(lines_);
    auto* v = new QVBoxLayout(entry);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    if (controller_->shouldShowTime(i)) {
      auto* time = new QLabel(DateTimeFormatter::formatTime(r.noticeTime.value_or(QString())), entry);
      time->setTextFormat(Qt::PlainText);
      time->setAlignment(Qt::AlignCenter);
      time->setStyleSheet(QStringLiteral("font-size: 11px; color: #9E9E9E;"));
      v->addWidget(time);
    }
    const bool mine = controller_->isMine(r);
    auto* h = new QHBoxLayout;
    h->setSpacing(6);
    auto* avatar = new NetworkAvatar(mine ? myPortrait : imageUrl_, {kAvatar, 4, QString()}, entry);
    auto* bubble = new Bubble(r.content.value_or(QString()), mine, entry);
    if (mine) {
      h->addStretch();
      const DialogueChatController::LineState state = controller_->stateOf(r);
      if (state != DialogueChatController::LineState::sent) {
        auto* mark = new QToolButton(entry);
        const bool failed = state == DialogueChatController::LineState::failed;
        mark->setObjectName(failed ? QStringLiteral("LineFailed") : QStringLiteral("LinePending"));
        MaterialIcon::applyTo(mark, failed ? QStringLiteral("error") : QStringLiteral("schedule"), 18);
        // The tinted picture, not the glyph in the button's text colour (black).
        mark->setToolButtonStyle(Qt::ToolButtonIconOnly);
        mark->setIconSize(QSize(18, 18));
        mark->setIcon(MaterialIcon::icon(failed ? QStringLiteral("error") : QStringLiteral("schedule"),
                                         failed ? QColor(0xE5, 0x39, 0x35) : QColor(0x9E, 0x9E, 0x9E), 18));
        mark->setFixedSize(24, 24);
        mark->setEnabled(failed);
        if (failed) {
          mark->setToolTip(QStringLiteral("重新发送"));
          QPointer<DialogueChatController> c(controller_);
          const qint64 localId = r.messageId.value_or(0);
          connect(mark, &QToolButton::clicked, this, [c, localId] {
            if (c) c->resend(localId);
          });
        }
        h->addWidget(mark, 0, Qt::AlignVCenter);
      }
      h->addWidget(bubble);
      h->addWidget(avatar, 0, Qt::AlignTop);
    } else {
      h->addWidget(avatar, 0, Qt::AlignTop);
      h->addWidget(bubble);
      h->addStretch();
    }
    v->addLayout(h);
    linesLayout_->addWidget(entry);
  }
  if (countChanged || wasNearEnd) scrollToBottom(wasNearEnd);
}

void DialogueChatPage::scrollToBottom(bool wasNearEnd) {
  if (!wasNearEnd) return;
  QPointer<QScrollArea> area(scroll_);
  // After the next layout, when the new lines have their heights.
  QTimer::singleShot(0, this, [area] {
    if (area) area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
  });
}
