/*
 * SnackBar::show finds or makes the slot of the widget's window, which deletes the card held there
 * and starts a new one. Starting puts the card into the window's overlay and drives a slide value
 * to 1, which place() turns into a position. When that slide ends a timer counts the stay, then
 * the value runs back to 0 and the card signals its dismissal and deletes itself. One signal
 * reports the end of both slides, and leaving_ tells them apart.
 */
#include "platform/snack_bar.h"

#include "platform/animation_controller.h"
#include "platform/clock.h"
#include "platform/overlay_host.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace platform {

// The snack bar of one window: the one on screen, which a newer one replaces at once.
class SnackBarSlot : public QObject {
 public:
  // The class has no Q_OBJECT, so the type alone would match other QObject children too: the
  // object name is what picks out the slot. As a child of the window the slot dies with it. With
  // make false, a window that has shown no card gives null.
  static SnackBarSlot* of(QWidget* window, bool make) {
    static const QString kName = QStringLiteral("SnackBarSlot");
    if (auto* slot = window->findChild<SnackBarSlot*>(kName, Qt::FindDirectChildrenOnly)) return slot;
    if (!make) return nullptr;
    auto* slot = new SnackBarSlot(window);
    slot->setObjectName(kName);
    return slot;
  }

  void show(SnackBarOptions options) {
    // What the person just did is answered now, not after the earlier tip's stay.
    delete current_.data();
    current_ = new SnackBar(std::move(options), window_);
    current_->start();
  }

  SnackBar* current() const { return current_; }

 private:
  explicit SnackBarSlot(QWidget* window) : QObject(window), window_(window) {}

  QWidget* window_;
  // Turns null when the card deletes itself after sliding out, so current() then gives null and
  // the delete in show() does nothing.
  QPointer<SnackBar> current_;
};

void SnackBar::show(QWidget* widget, SnackBarOptions options) {
  if (!widget) return;
  SnackBarSlot::of(widget->window(), true)->show(std::move(options));
}

SnackBar* SnackBar::current(const QWidget* widget) {
  SnackBarSlot* slot = widget ? SnackBarSlot::of(widget->window(), false) : nullptr;
  return slot ? slot->current() : nullptr;
}

SnackBar::SnackBar(SnackBarOptions options, QWidget* window)
    : QWidget(window),
      options_(std::move(options)),
      window_(window),
      title_(new QLabel(this)),
      message_(new QLabel(this)),
      slide_(new AnimationController(this, kSlideMs)) {
  setObjectName(QStringLiteral("SnackBar"));
  // Lets what lies beneath show through outside the card's rounded corners.
  setAttribute(Qt::WA_TranslucentBackground);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(4);
  for (QLabel* label : {title_, message_}) {
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    column->addWidget(label);
  }
  title_->setObjectName(QStringLiteral("SnackBarTitle"));
  message_->setObjectName(QStringLiteral("SnackBarMessage"));
  title_->setText(options_.title);
  message_->setText(options_.message);
  QFont bold = title_->font();
  bold.setPixelSize(16);
  bold.setBold(true);
  title_->setFont(bold);
  QFont plain = message_->font();
  plain.setPixelSize(14);
  message_->setFont(plain);
  const QString text = QStringLiteral("color: white; background: transparent;");
  title_->setStyleSheet(text);
  message_->setStyleSheet(text);
  // A hidden label takes no room in the layout, so a card with only a message is no taller than
  // that message needs.
  title_->setVisible(!options_.title.isEmpty());
  message_->setVisible(!options_.message.isEmpty());
}

void SnackBar::start() {
  OverlayHost* host = OverlayHost::of(window_);
  connect(host, &OverlayHost::windowResized, this, [this] { place(); });
  connect(slide_, &AnimationController::valueChanged, this, [this] { place(); });
  host->show(this, OverlayHost::Kind::floating);
  // Puts the card at the position for the current slide value at once, without waiting for the
  // first valueChanged.
  place();
  slide_->animateTo(1.0, kSlideMs, Curve::easeOut);
  // The stay is counted from the end of the slide, so a short one is still seen whole.
  auto* stay = new QTimer(this);
  stay->setSingleShot(true);
  connect(slide_, &AnimationController::ended, stay, [this, stay] {
    // The slide out ends with this signal too; only a finished slide in may start the stay.
    if (!leaving_ && slide_->value() >= 1.0 && !stay->isActive()) stay->start(Clock::timerMs(options_.durationMs));
  });
  connect(stay, &QTimer::timeout, this, [this] {
    leaving_ = true;
    slide_->animateTo(0.0, kSlideMs, Curve::easeIn);
  });
  connect(slide_, &AnimationController::ended, this, [this] {
    if (!leaving_ || slide_->value() > 0.0) return;
    emit dismissed();
    // Deferred, because the card is still inside a handler of slide_'s signal.
    deleteLater();
  });
}

// The labels wrap, so the height depends on the width. In a 400 by 800 window with margins of 10,
// a card 60 high is 380 wide and rests at y 10 at the top or 800 - 10 - 60 = 730 at the bottom.
// Empty once the window is gone.
QRect SnackBar::restingGeometry() const {
  if (!window_) return {};
  const QSize area = window_->size();
  const int width = std::max(0, area.width() - options_.margin.left() - options_.margin.right());
  const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
  const int y = options_.position == SnackPosition::top ? options_.margin.top()
                                                        : area.height() - options_.margin.bottom() - height;
  return QRect(options_.margin.left(), y, width, height);
}

void SnackBar::place() {
  const QRect rest = restingGeometry();
  if (rest.isNull()) return;
  // Slides in from beyond its edge of the window.
  const int hidden = options_.position == SnackPosition::top ? -rest.height() : window_->height();
  const double shown = slide_->value();
  // The offset shrinks to 0 as the value reaches 1. A card 60 high resting at y 10 at the top has
  // hidden -60: at 0 it is moved by -70 to y -60, at 0.5 by -35 to y -25.
  setGeometry(rest.translated(0, static_cast<int>(std::lround((hidden - rest.y()) * (1.0 - shown)))));
}

void SnackBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath card;
  card.addRoundedRect(QRectF(rect()), 15, 15);
  painter.fillPath(card, QColor(48, 48, 48, 230));
}

}  // namespace platform
