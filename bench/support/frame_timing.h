#pragma once
// Frame times of a scrolling view: each frame is the move, the events it causes
// (layout, pictures that arrive) and the one paint that brings the window up to
// date, whether the events painted it or not.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace bench_support {

struct Frames {
  double total = 0, worst = 0;
  int count = 0;
  double mean() const { return count ? total / count : 0; }
  void add(double ms) {
    total += ms;
    worst = std::max(worst, ms);
    ++count;
  }
};

// Counts the paints that reach the window of `view`.
class PaintCount : public QObject {
 public:
  explicit PaintCount(QWidget* view) : view_(view) { QCoreApplication::instance()->installEventFilter(this); }
  ~PaintCount() override { QCoreApplication::instance()->removeEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == view_)
      ++count;
    return false;
  }

 private:
  QWidget* view_;
};

// A bare yardstick view: paints its rows itself, from an offset the benchmark sets.
class OffsetView : public QWidget {
 public:
  OffsetView() { setAttribute(Qt::WA_OpaquePaintEvent); }
  void setOffset(double offset) {
    offset_ = offset;
    update();
  }

 protected:
  double offset_ = 0;
};

// One frame of `view` after `move()`, added to `frames`.
template <typename Move>
void timeFrame(QWidget& view, const PaintCount& paints, Frames& frames, Move move) {
  QElapsedTimer timer;
  timer.start();
  const int before = paints.count;
  move();
  QCoreApplication::processEvents();
  if (paints.count == before) view.repaint();
  frames.add(timer.nsecsElapsed() / 1e6);
}

// The counters of a scrolled view's frames against its bare yardstick's.
inline void reportAgainstBare(benchmark::State& state, const Frames& real, const Frames& bare) {
  state.counters["mean_frame_ms"] = real.mean();
  state.counters["max_frame_ms"] = real.worst;
  state.counters["frames"] = real.count;
  state.counters["bare_mean_frame_ms"] = bare.mean();
  state.counters["mean_ratio"] = bare.mean() > 0 ? real.mean() / bare.mean() : 0;
}

}  // namespace bench_support
