#pragma once
// The current page of the paged novel modes, read and set by the rest of the reader.

#include <QObject>

#include "common/utils/turn/base/roll.h"

class TurnController : public QObject, public Roll {
  Q_OBJECT

 public:
  explicit TurnController(QObject* parent = nullptr);

  int index() const { return index_; }
  void setIndex(int index) { index_ = index; }
  // The page asked for by the last jumpTo.
  int targetIndex() const { return targetIndex_; }
  // Set while text is selected: every gesture is ignored.
  bool disabled() const { return disabled_; }
  // No turn is under way.
  bool idle() const { return idle_; }
  void setIdle(bool idle) { idle_ = idle; }
  // The items the page builder can build (pages plus the trailing load-more item).
  int total() const { return total_; }

  // Asks the engine to show page i without animation; a negative page is refused.
  void jumpTo(int i);

  void enable() override { disabled_ = false; }
  void disable() override { disabled_ = true; }
  bool ifUnderWay() const override { return !idle_; }
  // Pages have no scroll offset.
  double getTrunPixels() const override { return 0; }
  void setTotal(int total) override { total_ = total; }

 signals:
  void changed();

 private:
  int index_ = 0;
  int targetIndex_ = 0;
  bool disabled_ = false;
  bool idle_ = true;
  int total_ = 0;
};
