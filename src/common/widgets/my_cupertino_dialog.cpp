/*
 * Builds a modal confirmation card and turns its signals into an awaitable bool. The cancel
 * button, the confirm button and Escape all lead to finish(), which takes the dialog off the
 * overlay, emits the answer once and schedules deletion. The awaiting coroutine listens through a
 * small relay object that also treats the dialog's destruction as a refusal, so the wait ends
 * however the dialog goes away.
 */
#include "common/widgets/my_cupertino_dialog.h"

#include "common/widgets/my_divider.h"
#include "common/widgets/rounded_card.h"
#include "platform/overlay_host.h"

#include <QCoro/QCoroSignal>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kCardWidth = 270;
constexpr int kCornerRadius = 14;
constexpr int kActionHeight = 45;
// Alpha 0x33 is 51 of 255, so the barrier darkens the window by a fifth.
const QColor kBarrier(0, 0, 0, 0x33);
const QColor kCardColor(0xF2, 0xF2, 0xF2);
const QColor kDividerColor(0xD0, 0xD0, 0xD3);
const QColor kActionColor(0x00, 0x7A, 0xFF);

QPushButton* actionButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedHeight(kActionHeight);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  button->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: 17px; border: none; background: "
                                       "transparent; } QPushButton:pressed { background: rgba(0, 0, 0, 20); }")
                            .arg(kActionColor.name()));
  return button;
}

// Lives in the awaiting coroutine, so the answer arrives even when the dialog
// is gone first (its window closed).
class DialogAnswer : public QObject {
  Q_OBJECT
 public:
  void give(bool confirmed) {
    // The first answer wins. A confirmed dialog is destroyed later, and the false sent on
    // destruction must not follow the true.
    if (given_) return;
    given_ = true;
    emit answered(confirmed);
  }

 signals:
  void answered(bool confirmed);

 private:
  bool given_ = false;
};

}  // namespace

MyCupertinoDialog::MyCupertinoDialog(const QString& title, QWidget* content, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MyCupertinoDialog"));
  // Lets the dialog itself hold the focus, so that Escape can reach keyPressEvent().
  setFocusPolicy(Qt::StrongFocus);

  card_ = new RoundedCard(kCardColor, kCornerRadius, QStringLiteral("CupertinoDialogCard"), this);
  card_->setFixedWidth(kCardWidth);
  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(16, 19, 16, 19);
  body->setSpacing(4);
  auto* heading = new QLabel(title, card_);
  heading->setObjectName(QStringLiteral("CupertinoDialogTitle"));
  // Keeps any markup in a title as literal text instead of rendering it.
  heading->setTextFormat(Qt::PlainText);
  heading->setAlignment(Qt::AlignCenter);
  heading->setWordWrap(true);
  heading->setStyleSheet(QStringLiteral("color: black; font-size: 17px; font-weight: 600;"));
  body->addWidget(heading);
  if (content) {
    // The card becomes the parent, so the content is deleted together with the dialog.
    content->setParent(card_);
    body->addWidget(content);
  }
  column->addLayout(body);

  column->addWidget(new DividerLine(Qt::Horizontal, 1, 0, 0, kDividerColor, card_));
  // The divider was just added, so it is the column's last item. Without a fixed height the layout
  // could give it spare space.
  column->itemAt(column->count() - 1)->widget()->setFixedHeight(1);
  auto* actions = new QHBoxLayout;
  actions->setContentsMargins(0, 0, 0, 0);
  actions->setSpacing(0);
  cancel_ = actionButton(QStringLiteral("取消"), card_);
  confirm_ = actionButton(QStringLiteral("确认"), card_);
  auto* between = new DividerLine(Qt::Vertical, 1, 0, 0, kDividerColor, card_);
  between->setFixedSize(1, kActionHeight);
  actions->addWidget(cancel_);
  actions->addWidget(between);
  actions->addWidget(confirm_);
  column->addLayout(actions);

  auto* centre = new QVBoxLayout(this);
  centre->addWidget(card_, 0, Qt::AlignCenter);

  connect(cancel_, &QAbstractButton::clicked, this, [this] { finish(false); });
  connect(confirm_, &QAbstractButton::clicked, this, [this] {
    // The check is read at click time, so it can be set after construction; an empty one lets the
    // confirmation through. Cancel and Escape do not ask it.
    if (!confirmCheck || confirmCheck()) finish(true);
  });
}

void MyCupertinoDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kBarrier);
}

void MyCupertinoDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    finish(false);
    return;
  }
  QWidget::keyPressEvent(event);
}

void MyCupertinoDialog::finish(bool confirmed) {
  // Guards against a second click or an Escape that arrives before the deferred deletion has run.
  if (finished_) return;
  finished_ = true;
  // The layer leaves the host before the signal goes out, so listeners run with the dialog already
  // removed.
  if (auto* host = platform::OverlayHost::of(this)) host->remove(this);
  emit answered(confirmed);
  // Deletion is deferred because this runs inside a button's click signal or the dialog's own key
  // event, which still use these objects.
  deleteLater();
}

QCoro::Task<bool> showMyCupertinoDialog(QWidget* context, QString title, QWidget* content,
                                        std::function<bool()> confirmCheck) {
  QWidget* window = context ? context->window() : nullptr;
  if (!window) {
    // No dialog will take the content over, so it is freed here; the caller gives it up in either
    // case.
    delete content;
    co_return false;
  }
  auto* dialog = new MyCupertinoDialog(title, content, window);
  dialog->confirmCheck = std::move(confirmCheck);
  const bool confirmed = co_await showMyCupertinoDialog(dialog);
  co_return confirmed;
}

QCoro::Task<bool> showMyCupertinoDialog(MyCupertinoDialog* dialog) {
  // Lives in the coroutine's frame and is the receiver of both connections, so they end with it
  // and the lambda's reference cannot outlive it.
  DialogAnswer answer;
  QObject::connect(dialog, &MyCupertinoDialog::answered, &answer, &DialogAnswer::give);
  // Covers a dialog deleted without finish(), for instance along with its window; otherwise the
  // await below would never resume.
  QObject::connect(dialog, &QObject::destroyed, &answer, [&answer] { answer.give(false); });
  platform::OverlayHost::of(dialog->window())->show(dialog, platform::OverlayHost::Kind::modal);
  const bool confirmed = co_await qCoro(&answer, &DialogAnswer::answered);
  co_return confirmed;
}

#include "my_cupertino_dialog.moc"
