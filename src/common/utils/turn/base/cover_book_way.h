#pragma once
// The cover turn: the moving page slides horizontally over the page beneath it.

#include "common/utils/turn/base/turn_way.h"

class CoverBookWay : public TurnWay {
 public:
  using TurnWay::TurnWay;

  Kind kind() const override { return Kind::cover; }
  std::unique_ptr<Position> createPosition() const override;
  QPointF nextTapPoint() const override;
  QPointF previousTapPoint() const override;
  void builder(QPainter& painter, Position& position, const TurnPages& pages) override;
};
