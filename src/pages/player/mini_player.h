#pragma once
// The small floating player over the other pages: close, play and the turning cover
// in a progress ring; a tap on the cover opens the player. It can be dragged and
// snaps to the left or right edge when released.

#include "common/utils/player/base_audio_handler.h"
#include "platform/pointer_router.h"

#include <QMargins>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <optional>

class CirclePercentProgress;
class QToolButton;
class TransS;

// Where the box goes, apart from any widget (W and H: the screen's size).
struct DragHoverRules {
  // At first and after every change of the screen's size.
  static QPointF start(QSizeF screen);
  // The box centred under the pointer.
  static QPointF follow(QPointF pointer);
  // Snapped to an edge when released.
  static QPointF release(QPointF place, QSizeF screen);
};

// Covers the screen and places its child; a drag that starts anywhere on the child's
// box moves it, on its buttons too: past the drag threshold the drag takes the pointer
// from them, and a press that does not move stays theirs.
class DragHoverBothSidesWidget final : public QWidget, public platform::PointerHandler {
  Q_OBJECT

 public:
  // `room`: the part of the child around its box that only its shadow paints.
  DragHoverBothSidesWidget(QWidget* child, QMargins room = {}, QWidget* parent = nullptr);
  QPointF place() const { return place_; }
  QWidget* child() const { return child_; }

  Role pointerDown(const platform::PointerEvent& event) override;
  void pointerMove(const platform::PointerEvent& event) override;
  void pointerUp(const platform::PointerEvent& event) override;
  void pointerCancel(const platform::PointerEvent& event) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void put(QPointF place);
  // The box itself, without the room of its shadow.
  QRectF box() const;

  QWidget* child_;
  QMargins room_;
  QPointF place_;
  QSize screen_;
  std::optional<QPointF> pressedAt_;
  bool dragged_ = false;
};

// The pill-shaped box of the mini player.
class MiniPlayer final : public QWidget {
  Q_OBJECT

 public:
  explicit MiniPlayer(BaseAudioHandler* handler, QWidget* parent = nullptr);
  // Room around the pill, inside the widget, where its shadow falls.
  static QMargins shadowRoom();
  QToolButton* closeButton() const { return close_; }
  CirclePercentProgress* ring() const { return ring_; }
  QWidget* coverPart() const { return coverPart_; }
  // The cover part was tapped: "/player" opens.
  void openPlayer();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<BaseAudioHandler> handler_;
  QToolButton* close_;
  QWidget* coverPart_;
  CirclePercentProgress* ring_;
  TransS* cover_ = nullptr;
};

// The overlay entry: the box inside the full-screen drag layer.
QWidget* makeMiniPlayer(BaseAudioHandler* handler);
