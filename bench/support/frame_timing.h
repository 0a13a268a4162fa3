#pragma once
// Frame times of a scrolling view: each frame is the move, the events it causes
// (layout, pictures that arrive) and the one paint that brings the window up to
// date, whether the events painted it or not.

#include "frame_work.h"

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
  // The interface thread's own CPU time per frame: what a loaded machine does not stretch.
  double worstCpu = 0;
  // What the longest frame held.
  FrameWork longest;
  double mean() const { return count ? total / count : 0; }
  void add(double ms) {
    total += ms;
    worst = std::max(worst, ms);
    ++count;
  }
  void add(const FrameWork& work) {
    if (work.wallMs > worst) longest = work;
    add(work.wallMs);
    worstCpu = std::max(worstCpu, work.cpuMs);
  }
  void addAll(const Frames& other) {
    if (other.worst > worst) longest = other.longest;
    total += other.total;
    worst = std::max(worst, other.worst);
    count += other.count;
    worstCpu = std::max(worstCpu, other.worstCpu);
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
  WorkProbe probe;
  probe.begin();
  const int before = paints.count;
  probe.move(move);
  QCoreApplication::processEvents();
  if (paints.count == before) view.repaint();
  frames.add(probe.end());
}

// The longest frame's figures and what it held.
inline void reportLongest(benchmark::State& state, const Frames& frames) {
  state.counters["max_frame_cpu_ms"] = frames.worstCpu;
  state.counters["longest_wait_ms"] = frames.longest.waitMs;
  state.counters["longest_off_core_ms"] = frames.longest.offCoreMs();
  state.counters["longest_results_arriving"] = frames.longest.resultsArrived;
  state.counters["longest_widgets_built"] = frames.longest.widgetsShown;
  state.counters["longest_move_ms"] = frames.longest.msOf(Work::move);
  state.counters["longest_arriving_ms"] = frames.longest.msOf(Work::arriving);
  state.counters["longest_paint_ms"] = frames.longest.msOf(Work::paint);
  state.counters["longest_other_threads_ms"] = frames.longest.otherThreadsTotalMs();
  state.SetLabel(("longest " + frames.longest.describe()).toStdString());
}

// The counters of a scrolled view's frames against its bare yardstick's.
inline void reportAgainstBare(benchmark::State& state, const Frames& real, const Frames& bare) {
  state.counters["mean_frame_ms"] = real.mean();
  state.counters["max_frame_ms"] = real.worst;
  state.counters["frames"] = real.count;
  state.counters["bare_mean_frame_ms"] = bare.mean();
  state.counters["bare_max_frame_ms"] = bare.worst;
  state.counters["mean_ratio"] = bare.mean() > 0 ? real.mean() / bare.mean() : 0;
  reportLongest(state, real);
}

}  // namespace bench_support
