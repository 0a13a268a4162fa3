#pragma once
// The curl turn: the current page curls back from its lower right corner and
// uncovers the next page.

#include "common/utils/turn/base/turn_way.h"

class MyCustomPaint;

class ImitateBookWay : public TurnWay {
 public:
  ImitateBookWay(QSizeF size, TurnController* controller);
  ~ImitateBookWay() override;

  Kind kind() const override { return Kind::curl; }
  std::unique_ptr<Position> createPosition() const override;
  QPointF nextTapPoint() const override;
  QPointF previousTapPoint() const override;
  void builder(QPainter& painter, Position& position, const TurnPages& pages) override;

 private:
  std::unique_ptr<MyCustomPaint> overlay_;
};
