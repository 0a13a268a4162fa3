#pragma once
// Watches the interface thread while a test runs: a timer due every few
// milliseconds tells the longest stretch of work the thread did between two of
// its ticks (a window that does not answer meanwhile), and each tick reads the
// process's resident memory.
//
// The stretch is the thread's own processor time, not the wall time between the
// ticks: on a loaded machine a thread waits for a processor now and then, which
// no code of ours can help, while work that holds the loop counts in full.

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <time.h>
#include <unistd.h>

#include <algorithm>

namespace testing_support {

class LoopWatch : public QObject {
 public:
  static constexpr int kIntervalMs = 5;

  LoopWatch() {
    baseline_ = peak_ = residentBytes();
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
      mark();
      peak_ = std::max(peak_, residentBytes());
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
  // The most the resident memory grew over what it was when the watch began.
  qint64 residentGrowth() const { return peak_ - baseline_; }
  qint64 peakResident() const { return peak_; }
  int ticks() const { return ticks_; }

  static qint64 threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
  }

  static qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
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
  qint64 baseline_ = 0;
  qint64 peak_ = 0;
  int ticks_ = 0;
};

}  // namespace testing_support
