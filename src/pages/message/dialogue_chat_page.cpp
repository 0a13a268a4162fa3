/*
 * Shows one dialogue as a lazily built list of bubbles above an input bar, and mirrors the
 * controller's rows into that list. The controller's rowsChanged signal leads to showRows, which
 * compares the rows with the keys in shown_ and tells the list sliver which items to keep, remake,
 * remove or insert; the sliver then calls makeEntry for the entries it needs. shown_ and the
 * sliver's item count have to change together. Typed text goes the other way, through onSend to
 * the controller, and comes back as a row by the same signal.
 */
#include "pages/message/dialogue_chat_page.h"

#include "common/services/message_service.h"
#include "common/services/user_service.h"
#include "common/utils/tools/date_time_formatter.h"
#include "common/widgets/back_app_bar.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/network_avatar.h"
#include "common/widgets/notifying_widget.h"
#include "pages/message/controller/dialogue_chat_controller.h"
#include "platform/navigator.h"
#include "platform/scroll_view.h"
#include "platform/sliver.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

const QColor kMine(0x95, 0xEC, 0x69);
const QColor kPeer(Qt::white);
constexpr int kPointer = 6;
constexpr int kAvatar = 40;
constexpr int kMargin = 12;

// Rounded text with a small pointer towards the avatar.
class Bubble : public QLabel {
 public:
  Bubble(const QString& text, bool mine, QWidget* parent) : QLabel(parent), mine_(mine) {
    // Message text is shown literally; with the label's automatic format, a line that looks like
    // HTML would be rendered as such.
    setTextFormat(Qt::PlainText);
    setText(text);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setMaximumWidth(240);
    // The pointer's side gets 6 px more: a line of mine has 10 left and 16 right. paintEvent
    // insets the body by the same 6 px, so the text stands 10 px from the body's edge on both
    // sides.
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
    // The pointer's middle lies 20 px down, or at half the height of a low bubble: a body 30 px
    // high gives y = 15 and a pointer from 9 to 21.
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
    // The label's own painting opens another painter on this widget, and only one may be active at
    // a time. The text comes second so that it lies over the bubble.
    painter.end();
    QLabel::paintEvent(event);
  }

 private:
  bool mine_;
};

// Room above a dialogue shorter than the view, so that its lines stand at the
// bottom, by the input. It knows the lines' extent from their last layout; the
// Check after them asks for one more layout when that extent moved.
class EndGap : public platform::Sliver {
 public:
  explicit EndGap(const platform::Sliver* lines) : lines_(lines) {}
  platform::SliverGeometry layout(const platform::SliverConstraints& c) override {
    // The gap is laid out before the lines, so this is their extent from the previous pass. In a
    // view of 600, lines of 200 get a gap of 400; lines of 700 get none.
    used_ = lines_->geometry().scrollExtent;
    return platform::extentGeometry(c, std::max(0.0, c.viewportMainAxisExtent - used_));
  }
  void place(double, double) override {}

  class Check : public platform::Sliver {
   public:
    explicit Check(EndGap* gap) : gap_(gap) {}
    platform::SliverGeometry layout(const platform::SliverConstraints&) override {
      // Runs after the lines, when their extent is fresh. On a first pass used_ is 0 and the lines
      // measure 200, so another layout is asked for; on the next both are 200 and the requests
      // end.
      if (gap_->lines_->geometry().scrollExtent != gap_->used_) markNeedsLayout();
      return {};
    }
    void place(double, double) override {}

   private:
    EndGap* gap_;
  };

 private:
  const platform::Sliver* lines_;
  double used_ = 0;
};

}  // namespace

DialogueChatPage::DialogueChatPage(const UserService& userService, DialogueChatController* controller, QString title,
                                   QString imageUrl, QWidget* parent)
    : QWidget(parent), userService_(userService), controller_(controller), imageUrl_(std::move(imageUrl)) {
  setObjectName(QStringLiteral("DialogueChatPage"));
  // The page becomes the controller's owner, so the caller must pass a live controller and not
  // delete it.
  controller_->setParent(this);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#DialogueChatPage { background: #EDEDED; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new BackAppBar(title, this);
  bar->titleLabel()->setAlignment(Qt::AlignCenter);
  column->addWidget(bar);

  // Only the entries near the viewport exist, so a long dialogue lays out and
  // paints as cheaply as a short one.
  auto* scroll = new NotifyingWidget<platform::ScrollView>(this);
  // A tap on the lines puts the keyboard away.
  scroll->onPress([this] { input_->clearFocus(); });
  scroll_ = scroll;
  scroll_->setObjectName(QStringLiteral("ChatLines"));
  scroll_->setAttribute(Qt::WA_StyledBackground);
  scroll_->setStyleSheet(QStringLiteral("#ChatLines { background: #EDEDED; }"));
  auto list =
      std::make_unique<platform::ListSliver>(0, [this](int i, QWidget* parent) { return makeEntry(i, parent); });
  // list_ and the pointers given to EndGap and Check are taken before the unique_ptrs move on.
  // Moving those leaves the slivers at their addresses, so the pointers hold for as long as the
  // scroll view keeps its slivers.
  list_ = list.get();
  // No bottom margin here: each entry brings its own space below, the last one included.
  auto lines = std::make_unique<platform::PaddingSliver>(std::move(list), QMarginsF(kMargin, kMargin, kMargin, 0));
  auto gap = std::make_unique<EndGap>(lines.get());
  auto check = std::make_unique<EndGap::Check>(gap.get());
  std::vector<std::unique_ptr<platform::Sliver>> slivers;
  // The order matters: the gap stands above the lines, and the check has to be laid out after them
  // to see their new extent.
  slivers.push_back(std::move(gap));
  slivers.push_back(std::move(lines));
  slivers.push_back(std::move(check));
  scroll_->setSlivers(std::move(slivers));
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
    // A plain text edit's document gives its height in lines, not pixels, wrapped lines included.
    // With a line spacing of 20 the input is 36 px high for one line and 76 px for three or more,
    // beyond which it scrolls.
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

  // Connected before the start, so that no change of the first load is missed.
  connect(controller_, &DialogueChatController::rowsChanged, this, &DialogueChatPage::showRows);
  controller_->start();
}

// The controller is a child, deleted only in the base class's destructor after this body, so the
// pointer is still valid here.
DialogueChatPage::~DialogueChatPage() { controller_->stop(); }

QWidget* DialogueChatPage::lines() const { return scroll_; }

void DialogueChatPage::open(QWidget* context, QString subject, QString toUserId, QString title, QString imageUrl) {
  // The navigator around `context` is preferred, then the root one; with neither, nothing opens.
  platform::Navigator* navigator = context ? platform::Navigator::of(context) : nullptr;
  if (!navigator) navigator = platform::Navigator::root();
  if (!navigator) return;
  navigator->push(platform::RoutePage{QStringLiteral("/dialogue_chat"),
                                      [subject, toUserId, title, imageUrl](const platform::Route&) -> QWidget* {
                                        UserService& user = UserService::to();
                                        auto* controller =
                                            new DialogueChatController(user, MessageService::to(), subject, toUserId);
                                        return new DialogueChatPage(user, controller, title, imageUrl);
                                      },
                                      nullptr});
}

void DialogueChatPage::onSend() {
  const QString typed = input_->toPlainText();
  if (!controller_->sendable(typed)) return;  // the input keeps its text
  input_->clear();
  // The task is dropped on purpose of no one waiting: a QCoro coroutine starts at once and runs on
  // without its task object. Its outcome reaches the page through rowsChanged.
  controller_->send(typed);
}

// A field drawn from the row belongs in this key, or a kept entry would go on showing the old
// value. messageId is in it also because a failed line's button holds that id for resend. `me` is
// passed in so that one pass over many rows reads the user once.
DialogueChatPage::LineKey DialogueChatPage::keyOf(int i, const std::optional<QString>& me) const {
  const LocalMessageBody& r = controller_->rows()[i];
  return {r.id.value_or(0),
          r.messageId.value_or(0),
          controller_->stateOf(r),
          controller_->shouldShowTime(i),
          DialogueChatController::isFrom(r, me),
          r.content.value_or(QString())};
}

void DialogueChatPage::showRows(bool countChanged) {
  // Measured before the list changes, since new items move the end. With an extent of 1000, a view
  // at 950 is 50 from the end and follows; one at 900 is 100 away and stays. The first showing
  // counts as near the end.
  const bool wasNearEnd = !firstShown_ || scroll_->maxScrollExtent() - scroll_->pixels() <= kNearEnd;
  firstShown_ = true;
  // Set before any item changes, as makeEntry takes the picture of the user's own lines from here.
  myPortrait_ = userService_.profile().portraitUrl.value_or(QString());
  // Entries of lines that still read as they are stay: a poll that brings one line
  // builds one entry, a line whose state changed is made again in its place.
  const std::optional<QString> me = userService_.userId();
  const int count = static_cast<int>(controller_->rows().size());
  const int before = static_cast<int>(shown_.size());
  // Counts the leading entries that can stay, up to the first line whose key differs.
  int kept = 0;
  while (kept < before && kept < count && shown_[kept] == keyOf(kept, me)) ++kept;
  // With an equal count, lines are compared place by place. If the third of five goes from pending
  // to sent, kept is 2, item 2 is remade, and items 3 and 4 are skipped as equal.
  if (count == before) {
    for (int i = kept; i < count; ++i) {
      LineKey key = keyOf(i, me);
      if (shown_[i] == key) continue;
      shown_[i] = std::move(key);
      list_->changeItems(i, 1);
    }
  } else {
    // With another count, everything from the first difference is replaced. One line added to five
    // gives kept = 5, nothing removed and one inserted; a line added at the top gives kept = 0 and
    // replaces the whole list.
    list_->removeItems(kept, before - kept);
    shown_.resize(kept);
    for (int i = kept; i < count; ++i) shown_.push_back(keyOf(i, me));
    list_->insertItems(kept, count - kept);
  }
  if (countChanged || wasNearEnd) scrollToBottom(wasNearEnd);
}

QWidget* DialogueChatPage::makeEntry(int i, QWidget* parent) {
  // Looked up when the entry is built, which may be long after showRows, so `i` has to be a valid
  // index into the controller's current rows.
  const LocalMessageBody& r = controller_->rows()[i];
  auto* entry = new QWidget(parent);
  auto* v = new QVBoxLayout(entry);
  v->setContentsMargins(0, 0, 0, kMargin);  // the gap below each line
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
  auto* avatar = new NetworkAvatar(mine ? myPortrait_ : imageUrl_, {kAvatar, 4, QString()}, entry);
  auto* bubble = new Bubble(r.content.value_or(QString()), mine, entry);
  if (mine) {
    // The stretch comes first and pushes mark, bubble and avatar to the right edge; for the peer's
    // lines it comes last.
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
      // Only a failed line can be tapped; the clock of a pending one is just a sign, so a line on
      // its way isn't sent twice from here.
      mark->setEnabled(failed);
      if (failed) {
        mark->setToolTip(QStringLiteral("重新发送"));
        QPointer<DialogueChatController> c(controller_);
        // The id is copied, not the reference to the row: the controller's list may have changed
        // by the time of the click.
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
  return entry;
}

void DialogueChatPage::scrollToBottom(bool wasNearEnd) {
  // A reader who has scrolled up keeps their place, even when lines were added.
  if (!wasNearEnd) return;
  QPointer<platform::ScrollView> view(scroll_);
  // After the next layout. Entries not built yet count at a guessed height, so the
  // end moves as the last ones are measured: follow it until it stands.
  QTimer::singleShot(0, this, [view] {
    // The view can be gone by the time the event loop gets here.
    if (!view) return;
    view->layoutNow();
    // Each jump can build and measure further entries: a guessed end of 1000 may become 1040 after
    // the first jump, and the second reaches it. Five passes bound the chase if the end keeps
    // moving.
    for (int pass = 0; pass < 5 && view->pixels() != view->maxScrollExtent(); ++pass) {
      view->jumpTo(view->maxScrollExtent());
      view->layoutNow();
    }
  });
}
