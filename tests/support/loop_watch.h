#pragma once
// Watches the interface thread while a test runs: a timer due every few
// milliseconds tells the longest stretch of work the thread did between two of
// its ticks (a window that does not answer meanwhile), and each tick reads the
// bytes the process has allocated and not yet freed.
//
// The stretch is the thread's own processor time, not the wall time between the
// ticks: on a loaded machine a thread waits for a processor now and then, which
// no code of ours can help, while work that holds the loop counts in full.
//
// The bytes held are the allocator's count of blocks in use, not the resident
// size: in a sanitized build freed blocks wait in a quarantine for a while and stay
// resident, so the resident size grows with memory that was let go of.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace testing_support {

class LoopWatch : public QObject {
 public:
  static constexpr int kIntervalMs = 5;

  LoopWatch() {
    heldBaseline_ = heldPeak_ = heldBytes();
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
      mark();
      heldPeak_ = std::max(heldPeak_, heldBytes());
      ++ticks_;
    });
    since_.start();
    busySince_ = threadCpuMs();
    timer_.start(kIntervalMs);
  }

  // Ends the watch; the stretch that was running counts too.
  void stop() {
    if (!timer_.isActive()) return;
    timer_.stop();
    mark();
  }

  // The most processor time the interface thread spent between two ticks.
  qint64 longestBusyMs() const { return longestBusy_; }
  // The longest wall time between two ticks, the machine's waits included (for messages).
  qint64 longestGapMs() const { return longestGap_; }
  // The most the bytes allocated and not freed grew over what they were when the watch began.
  qint64 heldGrowth() const { return heldPeak_ - heldBaseline_; }
  int ticks() const { return ticks_; }

  static qint64 threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
  }

  static qint64 heldBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
  }

 private:
  void mark() {
    const qint64 busy = threadCpuMs();
    longestBusy_ = std::max(longestBusy_, busy - busySince_);
    busySince_ = busy;
    longestGap_ = std::max(longestGap_, since_.restart());
  }

  QTimer timer_;
  QElapsedTimer since_;
  qint64 busySince_ = 0;
  qint64 longestBusy_ = 0;
  qint64 longestGap_ = 0;
  qint64 heldBaseline_ = 0;
  qint64 heldPeak_ = 0;
  int ticks_ = 0;
};

}  // namespace testing_support
