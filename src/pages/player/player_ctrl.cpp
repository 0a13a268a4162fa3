/*
 * Builds the player's control column and keeps it in step with the audio handler. The position
 * stream drives the slider and the two time labels, the playback state drives the error line, and
 * a change of media item asks again whether neighbouring chapters exist. User input goes the other
 * way, as detached seek and skip calls on the handler. The handler is held weakly, so callbacks
 * test it first, and it may be null from the start, which leaves the controls at zero.
 */
#include "pages/player/player_ctrl.h"

#include "common/utils/player/extend_audio_handler.h"
#include "common/utils/tools/detached.h"
#include "common/utils/tools/duration_utils.h"
#include "common/widgets/material_icon.h"
#include "pages/player/player_style.h"
#include "pages/player/player_views.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

QLabel* timeLabel(QWidget* parent) {
  auto* label = new QLabel(QStringLiteral("00:00"), parent);
  QFont font = label->font();
  font.setPixelSize(player_style::kTimeFontSize);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(player_style::primary())));
  return label;
}

// Takes milliseconds and drops the rest of a started second: 61,900 ms is formatted as 61 seconds.
QString format(qint64 ms) { return DurationUtils::format(ms / 1000); }

}  // namespace

PlayerCtrl::PlayerCtrl(BaseAudioHandler* handler, QSize screen, QWidget* parent) : QWidget(parent), handler_(handler) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 0, 16, 0);
  column->setSpacing(0);
  column->addStretch(1);
  slider_ = new MySlider(
      0, 0, player_style::primary(),
      [this](double seconds) {
        // The cast comes before the multiplication, so seeking lands on a whole second: 12.7
        // becomes 12,000 ms.
        if (handler_) detached(handler_->seek(static_cast<qint64>(seconds) * 1000), QStringLiteral("seek"));
      },
      this);
  column->addWidget(slider_);
  auto* times = new QHBoxLayout;
  position_ = timeLabel(this);
  duration_ = timeLabel(this);
  times->addWidget(position_);
  times->addStretch(1);
  times->addWidget(duration_);
  column->addLayout(times);
  error_ = new QLabel(this);
  error_->setObjectName(QStringLiteral("audioError"));
  // Error messages are shown literally, so markup inside one is not rendered.
  error_->setTextFormat(Qt::PlainText);
  error_->setAlignment(Qt::AlignCenter);
  error_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(player_style::error())));
  error_->hide();
  column->addWidget(error_);
  column->addSpacing(player_style::kGapBelowSlider);

  // The icon size grows with the screen's width up to a fixed cap. It must be set before the first
  // colour() call, which draws the icons at this size.
  skipSize_ = std::min(static_cast<int>(player_style::kSkipShare * screen.width()), player_style::kSkipMax);
  const int playSize = std::min(static_cast<int>(player_style::kPlayShare * screen.width()), player_style::kPlayMax);
  auto* controls = new QHBoxLayout;
  controls->addStretch(1);
  previous_ = new QToolButton(this);
  next_ = new QToolButton(this);
  for (QToolButton* b : {previous_, next_}) {
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    b->setIconSize(QSize(skipSize_, skipSize_));
  }
  // Both buttons start muted, until the first answer about the neighbouring chapters arrives.
  colour(previous_, QStringLiteral("skip_previous"), false, player_style::mutedPrevious());
  colour(next_, QStringLiteral("skip_next"), false, player_style::mutedNext());
  // Always tappable: at an end the manager refuses and pauses.
  connect(previous_, &QToolButton::clicked, this, [this] {
    if (handler_) detached(handler_->skipToPrevious(), QStringLiteral("previous chapter"));
  });
  connect(next_, &QToolButton::clicked, this, [this] {
    if (handler_) detached(handler_->skipToNext(), QStringLiteral("next chapter"));
  });
  controls->addWidget(previous_);
  controls->addSpacing(12);
  controls->addWidget(buildPlaybackIconButton(handler, player_style::primary(), playSize, this));
  controls->addSpacing(12);
  controls->addWidget(next_);
  controls->addStretch(1);
  column->addLayout(controls);
  column->addSpacing(static_cast<int>(player_style::kBottomGapShare * screen.height()));

  // Gives the slider and labels a defined zero state before the first position arrives, and for
  // good when there is no handler.
  show(PositionData{});
  if (!handler) return;
  detached(
      [](QPointer<PlayerCtrl> self, QPointer<BaseAudioHandler> handler) -> QCoro::Task<> {
        QPointer<PositionDataStream> stream = co_await ExtendAudioHandler::positionDataStream(*handler);
        if (!self || !stream) co_return;
        stream->listen(self, [self = self.data()](const PositionData& data) { self->show(data); });
      }(QPointer<PlayerCtrl>(this), handler_),
      QStringLiteral("position stream"));
  // The item's content is not used; its change is the signal that the chapters before and after
  // may differ.
  handler->mediaItem().listen(this, [this](const std::optional<MediaItem>&) { refreshNeighbours(); });
  handler->playbackState().listen(this, [this](const PlaybackState& state) {
    error_->setText(state.errorMessage);
    error_->setVisible(!state.errorMessage.isEmpty());
  });
}

void PlayerCtrl::show(const PositionData& data) {
  const qint64 seconds = data.positionMs / 1000;
  const qint64 total = data.durationMs / 1000;
  // The slider's value is capped at its maximum, since a position can run past the duration or
  // arrive before it is known. At 65 s of 60 s the slider stands at 60, while the label still
  // shows 65 s.
  slider_->rebuild(static_cast<double>(std::min(seconds, total)), static_cast<double>(total));
  position_->setText(format(seconds * 1000));
  duration_->setText(format(total * 1000));
}

void PlayerCtrl::colour(QToolButton* button, const QString& icon, bool available, const QColor& muted) {
  button->setIcon(MaterialIcon::icon(icon, available ? player_style::primary() : muted, skipSize_));
  // Availability affects the icon's colour and this property; the button itself stays enabled.
  button->setProperty("available", available);
}

void PlayerCtrl::refreshNeighbours() {
  if (!handler_) return;
  // Numbers the request so that a late answer cannot overwrite a newer one. If request 1 is still
  // waiting when request 2 starts, asks_ is 2 and the first answer is dropped on arrival.
  const quint64 ask = ++asks_;
  detached(
      [](QPointer<PlayerCtrl> self, QPointer<BaseAudioHandler> handler, quint64 ask) -> QCoro::Task<> {
        const bool previous = co_await ExtendAudioHandler::hasPrevious(*handler);
        const bool next = co_await ExtendAudioHandler::hasNext(*handler);
        // The widget is tested before its counter is read, because it may have been destroyed
        // during the two waits.
        if (!self || self->asks_ != ask) co_return;
        self->colour(self->previous_, QStringLiteral("skip_previous"), previous, player_style::mutedPrevious());
        self->colour(self->next_, QStringLiteral("skip_next"), next, player_style::mutedNext());
      }(QPointer<PlayerCtrl>(this), handler_, ask),
      QStringLiteral("chapters around"));
}
