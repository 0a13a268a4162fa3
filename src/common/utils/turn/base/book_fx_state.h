#pragma once
// The page-turn engine without its window: the gesture rules, the 500 ms turn
// animation and its completion, jumps, and the page cache. The view that hosts
// it only forwards pointer events and paints.

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>

#include <functional>
#include <memory>

#include "common/utils/turn/base/item_builder_delegate.h"

class Position;
class QVariantAnimation;
class QWidget;
class TurnController;
class TurnItemBuilder;
class TurnWay;

class BookFxState : public QObject {
  Q_OBJECT

 public:
  static constexpr int kTurnMs = 500;
  // Edge zones at both sides, judged by where the pointer went down.
  static constexpr double kEdge = 10;
  // A drag starts this far from the down point.
  static constexpr double kDragStart = 10;

  struct Callbacks {
    std::function<void(int)> onPageChanged;   // a turn towards this page starts
    std::function<void(bool)> panelCallback;  // true: toggle the panel; false: hide it
  };

  // Built pages become children of `pageParent`.
  BookFxState(TurnController* controller, std::unique_ptr<TurnWay> way, TurnItemBuilder* itemBuilder,
              Callbacks callbacks, QWidget* pageParent, QObject* parent = nullptr);
  ~BookFxState() override;

  void onPointerDown(QPointF local);
  void onPointerMove(QPointF local);
  void onPointerUp(QPointF local);
  // A turn as a tap on the right (forwards) or the left third makes it: a key's turn.
  void tapTurn(bool forwards);

  // The view was made again: another kind or size of way swaps the way and its
  // position (the index stays); the same kind builds every page again.
  void updateWay(std::unique_ptr<TurnWay> way);

  // The animation is ticking or the controller is disabled.
  bool busy() const;
  // No turn under way: the live page view shows.
  bool atRest() const;

  TurnController* controller() const { return controller_; }
  TurnWay& way() const { return *way_; }
  Position& position() const { return *position_; }
  ItemBuilderDelegate& cache() { return cache_; }
  // Tests step the turn through it (setCurrentTime).
  QVariantAnimation* animation() const { return animation_; }

  QSizeF size() const { return size_; }
  QPointF downPos() const { return downPos_; }
  QPointF currentA() const { return currentA_; }
  bool forward() const { return forward_; }
  int direction() const { return direction_; }

 signals:
  // The index, the idle flag, the built pages or the position changed.
  void changed();

 private:
  bool inEdgeZone() const;
  void next(bool tap);
  void previous(bool tap);
  void startAnimation();
  void tick(double t);
  void complete();
  void settle();
  void onJump();
  void rebuild();

  QPointer<TurnController> controller_;
  std::unique_ptr<TurnWay> way_;
  ItemBuilderDelegate cache_;
  Callbacks callbacks_;
  QSizeF size_;
  QPointF downPos_;
  QPointF currentA_;
  bool forward_ = true;
  int direction_ = 0;
  std::unique_ptr<Position> position_;
  QVariantAnimation* animation_;
};
