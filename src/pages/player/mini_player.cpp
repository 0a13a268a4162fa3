/*
 * Shows the floating mini player and lets it be dragged over a full-size layer. The layer receives
 * pointer events, decides between tap and drag, and asks the placing rules where the box goes; the
 * player inside paints the pill and follows the handler's media item and position. Two rectangles
 * matter throughout: the box that is placed and hit-tested, and the larger child widget that also
 * holds the shadow. A tap on the cover is handled by the layer, which calls back into the player
 * to open the page.
 */
#include "pages/player/mini_player.h"

#include "common/routers/app_pages.h"
#include "common/utils/player/extend_audio_handler.h"
#include "common/utils/tools/detached.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/painted_shadow.h"
#include "pages/player/player_style.h"
#include "pages/player/player_views.h"
#include "platform/navigator.h"

#include <QHBoxLayout>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

using namespace player_style;

namespace {

// The pill floats over the pages on a soft grey shadow below it.
const ShadowLook kMiniShadow{
    .blur = 8, .offset = {0, 2}, .colour = QColor(0x9E, 0x9E, 0x9E, 0x80), .radius = kMiniHeight / 2.0};

}  // namespace

QPointF DragHoverRules::start(QSizeF screen) {
  return {screen.width() - kMiniWidth - kMiniEdge, screen.height() - kMiniHeight - kMiniBottom};
}

QPointF DragHoverRules::follow(QPointF pointer) {
  return {pointer.x() - kMiniWidth / 2.0, pointer.y() - kMiniHeight / 2.0};
}

// The side is chosen by the box's centre, with a tie going right. For example, with a box 160 wide
// and an edge gap of 10 on a screen 400 wide, a box left at x = 130 has its centre at 210 and
// snaps to 400 - 160 - 10 = 230. The height is kept unless the box hangs below the screen or sits
// above the top limit.
QPointF DragHoverRules::release(QPointF place, QSizeF screen) {
  const double w = screen.width();
  const double h = screen.height();
  const double left = place.x() + kMiniWidth / 2.0 >= w / 2 ? w - kMiniWidth - kMiniEdge : kMiniEdge;
  double top = place.y();
  if (top + kMiniHeight > h) {
    top = h - kMiniHeight - kMiniBottom;
  } else if (top < kMiniTopLimit) {
    top = kMiniTopSnap;
  }
  return {left, top};
}

DragHoverBothSidesWidget::DragHoverBothSidesWidget(QWidget* child, QMargins room, QWidget* parent)
    : QWidget(parent), child_(child), room_(room) {
  child_->setParent(this);
  // The child is larger than the box by the shadow's room, while the rules and the hit test work
  // with the bare box.
  child_->setFixedSize(QSize(kMiniWidth, kMiniHeight).grownBy(room_));
  platform::PointerRouter::attach(this, this);
}

void DragHoverBothSidesWidget::put(QPointF place) {
  place_ = place;
  // Shifts the child by the shadow's room so that the pill, not the shadow's corner, lands on the
  // place. With a room of 8 at the left, a place at x = 100 puts the child at 92.
  child_->move(place.toPoint() - QPoint(room_.left(), room_.top()));
}

QRectF DragHoverBothSidesWidget::box() const { return {place_, QSizeF(kMiniWidth, kMiniHeight)}; }

void DragHoverBothSidesWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // New screen metrics: back to the start place.
  if (size() != screen_) {
    screen_ = size();
    put(DragHoverRules::start(QSizeF(screen_)));
  }
}

platform::PointerHandler::Role DragHoverBothSidesWidget::pointerDown(const platform::PointerEvent& event) {
  if (!box().contains(event.position)) return Role::none;
  pressedAt_ = event.position;
  dragged_ = false;
  return Role::competitor;
}

void DragHoverBothSidesWidget::pointerMove(const platform::PointerEvent& event) {
  if (!pressedAt_) return;
  if (!dragged_) {
    // Shorter moves still count as a tap, so a slightly unsteady finger does not shift the box.
    if (QLineF(*pressedAt_, event.position).length() < platform::PointerRouter::kTouchSlop) return;
    // From here the box is dragged: a button under the press lets go without clicking.
    dragged_ = true;
    platform::PointerRouter::instance().claim(event.pointer, this);
  }
  // The box is centred under the pointer, so on the first move past the threshold it jumps there
  // from wherever it was gripped.
  put(DragHoverRules::follow(event.position));
}

void DragHoverBothSidesWidget::pointerUp(const platform::PointerEvent& event) {
  if (!pressedAt_) return;
  // The press is copied before it is cleared, because the tap test below needs both ends of the
  // gesture.
  const QPointF pressed = *pressedAt_;
  pressedAt_.reset();
  if (dragged_) {
    dragged_ = false;
    put(DragHoverRules::release(place_, QSizeF(size())));
    return;
  }
  // A tap on the cover part opens the player; a tap on a button is the button's own.
  auto* mini = qobject_cast<MiniPlayer*>(child_);
  const auto inCover = [&](QPointF at) {
    return mini && mini->coverPart()->geometry().translated(child_->pos()).contains(at.toPoint());
  };
  // Press and release must both lie on the cover; sliding onto it or off it opens nothing.
  if (inCover(pressed) && inCover(event.position)) mini->openPlayer();
}

void DragHoverBothSidesWidget::pointerCancel(const platform::PointerEvent&) {
  pressedAt_.reset();
  // A cancelled drag also ends at an edge, so the box is not left in mid-screen; a cancelled press
  // leaves it where it was.
  if (std::exchange(dragged_, false)) put(DragHoverRules::release(place_, QSizeF(size())));
}

QMargins MiniPlayer::shadowRoom() { return PaintedShadow::margins(kMiniShadow); }

MiniPlayer::MiniPlayer(BaseAudioHandler* handler, QWidget* parent) : QWidget(parent), handler_(handler) {
  auto* row = new QHBoxLayout(this);
  const QMargins room = shadowRoom();
  // The shadow's room is added to the margins, which keeps the buttons inside the painted pill.
  row->setContentsMargins(4 + room.left(), room.top(), 2 + room.right(), room.bottom());
  row->setSpacing(0);
  close_ = new QToolButton(this);
  close_->setAutoRaise(true);
  // A pointer's button: focus moving on never leaves a frame drawn on it.
  close_->setFocusPolicy(Qt::NoFocus);
  close_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
  close_->setIcon(MaterialIcon::icon(QStringLiteral("close"), Qt::black, kCloseSize));
  close_->setIconSize(QSize(kCloseSize, kCloseSize));
  connect(close_, &QToolButton::clicked, this, [this] {
    if (handler_) detached(handler_->stop(), QStringLiteral("stop"));
  });
  row->addWidget(close_);
  row->addStretch(1);
  auto* play = buildPlaybackIconButton(handler, Qt::black, kMiniPlaySize, this);
  play->setFixedSize(kMiniPlaySize, kMiniPlaySize);
  row->addWidget(play);
  row->addStretch(1);
  coverPart_ = new QWidget(this);
  coverPart_->setFixedSize(kMiniHeight, kMiniHeight);
  ring_ = new CirclePercentProgress(coverPart_);
  ring_->setGeometry((kMiniHeight - kRingSize) / 2, (kMiniHeight - kRingSize) / 2, kRingSize, kRingSize);
  row->addWidget(coverPart_);
  // Without a handler the row still stands, with an empty cover part and no subscriptions.
  if (!handler) return;
  handler->mediaItem().listen(this, [this, handler](const std::optional<MediaItem>& item) {
    if (!item) {
      delete cover_;
      cover_ = nullptr;
      return;
    }
    if (!cover_) {
      cover_ = new TransS(kMiniCoverSize, kMiniCoverSize, item->bookCover(), handler, coverPart_);
      cover_->move((kMiniHeight - kMiniCoverSize) / 2, (kMiniHeight - kMiniCoverSize) / 2);
      // A child added to a parent that is already visible stays hidden until it is shown.
      cover_->show();
    } else {
      cover_->setCover(item->bookCover());
    }
  });
  detached(
      [](QPointer<MiniPlayer> self, QPointer<BaseAudioHandler> handler) -> QCoro::Task<> {
        QPointer<PositionDataStream> stream = co_await ExtendAudioHandler::positionDataStream(*handler);
        // Either object may have gone while the stream was awaited, so both are checked before
        // subscribing.
        if (!self || !stream) co_return;
        stream->listen(self, [self = self.data()](const PositionData& data) {
          // Both times are cut to whole seconds first: 45,900 ms of 180,000 ms gives 45 / 180, a
          // quarter of the ring.
          const qint64 seconds = data.positionMs / 1000;
          const qint64 total = data.durationMs / 1000;
          // No duration yet: an empty ring rather than a fraction that is not a number.
          self->ring_->setFraction(total > 0 ? static_cast<double>(seconds) / static_cast<double>(total) : 0.0);
        });
      }(QPointer<MiniPlayer>(this), handler_),
      QStringLiteral("mini player position"));
}

void MiniPlayer::openPlayer() {
  if (platform::Navigator* navigator = platform::Navigator::root()) navigator->pushNamed(AppRoutes::player);
}

void MiniPlayer::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF pill = QRectF(rect()).marginsRemoved(shadowRoom());
  PaintedShadow::paint(p, pill, kMiniShadow);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  QColor white(Qt::white);
  white.setAlphaF(kMiniOpacity);
  p.setBrush(white);
  p.drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
}

QWidget* makeMiniPlayer(BaseAudioHandler* handler) {
  // The layer's constructor takes the player as its child, so deleting the returned widget deletes
  // both.
  return new DragHoverBothSidesWidget(new MiniPlayer(handler), MiniPlayer::shadowRoom());
}
