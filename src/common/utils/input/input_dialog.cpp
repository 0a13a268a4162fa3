#include "common/utils/input/input_dialog.h"

#include "common/utils/section/white_space.h"
#include "common/widgets/fade_box.h"
#include "platform/animation_controller.h"
#include "platform/overlay_host.h"
#include "platform/page_keys.h"

#include <QCoro/QCoroSignal>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

constexpr int kFontPx = 14;
constexpr int kBarPadding = 8;
constexpr int kFieldRadius = 8;
const QColor kBarrier(0, 0, 0, 1);
const QColor kFieldFill(0xF2, 0xF2, 0xF2);

// Lives in the awaiting coroutine, so the answer arrives even when the overlay
// is gone first (its window closed).
class InputAnswer : public QObject {
  Q_OBJECT
 public:
  void give(const QString& text, bool hasText) {
    if (given_) return;
    given_ = true;
    emit answered(hasText ? std::optional<QString>(text) : std::nullopt);
  }

 signals:
  void answered(std::optional<QString> text);

 private:
  bool given_ = false;
};

}  // namespace

// --- the bar -------------------------------------------------------------

InputWidget::InputWidget(const std::optional<QString>& hintText, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("InputWidget"));
  bar_ = new QWidget(this);
  bar_->setObjectName(QStringLiteral("InputBar"));
  bar_->setAttribute(Qt::WA_StyledBackground);
  bar_->setStyleSheet(QStringLiteral("#InputBar { background: white; }"));

  field_ = new QTextEdit(bar_);
  field_->setObjectName(QStringLiteral("InputField"));
  field_->setAcceptRichText(false);
  field_->setLineWrapMode(QTextEdit::WidgetWidth);
  field_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  field_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  field_->setFrameShape(QFrame::NoFrame);
  field_->setPlaceholderText(hintText ? *hintText : QString::fromUtf8(kDefaultHint));
  QFont font = field_->font();
  font.setPixelSize(kFontPx);
  field_->setFont(font);
  field_->setStyleSheet(QStringLiteral("QTextEdit#InputField { background: %1; border: none; border-radius: %2px; "
                                       "padding: 2px 6px; }")
                            .arg(kFieldFill.name())
                            .arg(kFieldRadius));

  auto* sendButton = new QPushButton(QStringLiteral("发送"), bar_);
  sendButton->setObjectName(QStringLiteral("InputSend"));
  sendButton->setFlat(true);
  sendButton->setCursor(Qt::PointingHandCursor);
  // A press on it leaves the keyboard in the field: after blanks the typing goes on there.
  // Neither the button nor the frames around it take the focus from the field (a press
  // gives the focus to the nearest widget about it that takes clicks, unless the
  // focus proxy of one on the way already has it).
  sendButton->setFocusPolicy(Qt::NoFocus);
  bar_->setFocusProxy(field_);
  sendButton->setStyleSheet(
      QStringLiteral("QPushButton#InputSend { color: #2196F3; font-size: 14px; border: none; padding: 0 8px; }"));
  send_ = sendButton;

  auto* row = new QHBoxLayout(bar_);
  row->setContentsMargins(kBarPadding, kBarPadding, kBarPadding, kBarPadding);
  row->setSpacing(kBarPadding);
  row->addWidget(field_, 1, Qt::AlignBottom);
  row->addWidget(send_, 0, Qt::AlignBottom);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addStretch(1);
  column->addWidget(bar_);

  connect(field_->document(), &QTextDocument::contentsChanged, this, &InputWidget::fitField);
  connect(send_, &QAbstractButton::clicked, this, [this] {
    // Blanks alone send nothing and keep the input open.
    if (const auto text = textToSend(field_->toPlainText())) emit sent(*text);
  });
  // Enter makes a new line in the field: Ctrl+Enter sends.
  platform::PageKeys::add(this, {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
                          [send = QPointer<QAbstractButton>(send_)] {
                            if (send) send->click();
                          });
  fitField();
}

std::optional<QString> InputWidget::textToSend(const QString& typed) {
  const QStringView trimmed = WhiteSpace::trimmed(typed);
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed.toString();
}

void InputWidget::mousePressEvent(QMouseEvent* event) {
  if (event->position().y() < bar_->y()) {
    emit dismissed();
    return;
  }
  QWidget::mousePressEvent(event);
}

void InputWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitField();
}

void InputWidget::fitField() {
  // The field grows with its text; past the room above the bar it scrolls.
  QTextDocument* document = field_->document();
  document->setTextWidth(field_->viewport()->width());
  const QMargins margins = field_->contentsMargins();
  const int wanted = static_cast<int>(std::ceil(document->size().height())) + margins.top() + margins.bottom();
  const int oneLine = field_->fontMetrics().lineSpacing() + static_cast<int>(2 * document->documentMargin()) +
                      margins.top() + margins.bottom();
  const int room = std::max(oneLine, height() - 2 * kBarPadding);
  field_->setFixedHeight(std::clamp(wanted, oneLine, room));
}

// --- the page --------------------------------------------------------------

InputOverlay::InputOverlay(const std::optional<QString>& hintText, QWidget* parent)
    : QWidget(parent),
      fade_(new FadeBox(this)),
      input_(new InputWidget(hintText, fade_)),
      transition_(new platform::AnimationController(this, kTransitionMs)) {
  setObjectName(QStringLiteral("InputOverlay"));
  setAccessibleName(QStringLiteral("x"));
  // Faded by painting a picture of the input (its button and field under no effect).
  fade_->setContent(input_);
  fade_->setOpacity(0.0);
  connect(transition_, &platform::AnimationController::valueChanged, this, [this](double value) {
    fade_->setOpacity(value);
    update();
  });
  connect(input_, &InputWidget::sent, this, [this](const QString& text) { finish(text); });
  connect(input_, &InputWidget::dismissed, this, [this] { finish(std::nullopt); });
  transition_->animateTo(1.0, kTransitionMs, platform::Curve::easeOut);
}

double InputOverlay::opacity() const { return transition_->value(); }

void InputOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QColor barrier = kBarrier;
  barrier.setAlphaF(kBarrier.alphaF() * transition_->value());
  painter.fillRect(rect(), barrier);
}

void InputOverlay::keyPressEvent(QKeyEvent* event) {
  // Escape is the desktop's back action.
  if (event->key() == Qt::Key_Escape) {
    finish(std::nullopt);
    return;
  }
  QWidget::keyPressEvent(event);
}

void InputOverlay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fade_->setGeometry(rect());
}

void InputOverlay::finish(std::optional<QString> text) {
  if (finished_) return;
  finished_ = true;
  emit answered(text.value_or(QString()), text.has_value());
  // The answer is given at once; the page then fades out and leaves.
  input_->setAttribute(Qt::WA_TransparentForMouseEvents);
  input_->field()->setReadOnly(true);
  transition_->animateTo(0.0, kTransitionMs, platform::Curve::easeOut);
  const auto leave = [this] {
    if (auto* host = platform::OverlayHost::of(this)) host->remove(this);
    deleteLater();
  };
  // Closed before its first frame, there is nothing to fade.
  if (!transition_->isAnimating()) return leave();
  connect(transition_, &platform::AnimationController::ended, this, leave, Qt::SingleShotConnection);
}

QCoro::Task<std::optional<QString>> InputDialog::show(QWidget* context, std::optional<QString> hintText) {
  QWidget* window = context ? context->window() : nullptr;
  if (!window) co_return std::nullopt;
  InputAnswer answer;
  auto* overlay = new InputOverlay(hintText, window);
  QObject::connect(overlay, &InputOverlay::answered, &answer, &InputAnswer::give);
  QObject::connect(overlay, &QObject::destroyed, &answer, [&answer] { answer.give({}, false); });
  platform::OverlayHost::of(window)->show(overlay, platform::OverlayHost::Kind::modal);
  overlay->input()->field()->setFocus();
  const std::optional<QString> text = co_await qCoro(&answer, &InputAnswer::answered);
  co_return text;
}

#include "input_dialog.moc"
