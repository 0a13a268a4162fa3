/*
 * Measures what a thread did between WorkProbe::begin and end. begin stores the readings of the
 * wall clock, the thread's CPU clock, the kernel's scheduler and usage counters and the run time
 * of the other threads; end reads them again and keeps the differences. In between, move and
 * deliver add their timings to the same FrameWork, and depth_ marks that an outer one is under
 * way, so that an event delivered inside it is not timed again. The thread counters are those of
 * the calling thread, so begin and end must run on the same one.
 */
#include "frame_work.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QStringList>
#include <QThread>

#include <sys/resource.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace bench_support {

namespace {

// Set by begin and cleared by end, not owned: a probe has to live until its end is called.
WorkProbe* running = nullptr;

// One timer for all probes, started at first use and never deleted. Only differences between its
// readings mean anything.
QElapsedTimer& clock() {
  static QElapsedTimer* timer = [] {
    auto* made = new QElapsedTimer;
    made->start();
    return made;
  }();
  return *timer;
}

double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The time this thread spent runnable yet not running; 0 where the kernel does not say.
double runQueueWaitMs() {
  FILE* stats = std::fopen("/proc/thread-self/schedstat", "r");
  if (!stats) return 0;
  unsigned long long running = 0, waiting = 0;
  // Both fields are in nanoseconds: time on a core, then time waiting for one. Unless both are
  // read, the wait counts as 0.
  const int read = std::fscanf(stats, "%llu %llu", &running, &waiting);
  std::fclose(stats);
  return read == 2 ? double(waiting) / 1e6 : 0;
}

struct Switches {
  long blocked = 0;
  long faults = 0;
};

// Counts for the calling thread alone: voluntary context switches, and minor plus major faults. A
// failed call gives zeros.
Switches threadSwitches() {
  rusage usage{};
  if (getrusage(RUSAGE_THREAD, &usage) != 0) return {};
  return {usage.ru_nvcsw, usage.ru_minflt + usage.ru_majflt};
}

// Never gives Work::move, which only WorkProbe::move records.
Work kindOf(const QEvent* event) {
  switch (event->type()) {
    case QEvent::FutureCallOut:
      return Work::arriving;
    case QEvent::MetaCall:
      return Work::queued;
    case QEvent::LayoutRequest:
      return Work::layout;
    case QEvent::Paint:
    case QEvent::UpdateRequest:
      return Work::paint;
    default:
      return Work::other;
  }
}

// Indexed by the value of Work, so the order must follow the enum.
constexpr const char* kNames[kWorkKinds] = {"move", "arriving", "queued", "layouts", "paint", "other"};

// The first line of a small /proc file, empty when it cannot be read.
QByteArray firstLineOf(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char text[128];
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return {};
  QByteArray line(text, got);
  return line.left(line.indexOf('\n'));
}

}  // namespace

WorkProbe::ThreadTimes WorkProbe::otherThreadTimes() {
  // A thread's name is read once: the probe runs every frame and the sample service has many.
  static std::map<long, QString> names;
  ThreadTimes times;
  const long self = long(gettid());
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return times;
  while (const dirent* entry = readdir(tasks)) {
    const long tid = std::strtol(entry->d_name, nullptr, 10);
    // The entries "." and ".." parse to 0 and are passed over here, as is the calling thread.
    if (tid <= 0 || tid == self) continue;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%ld/schedstat", tid);
    const QByteArray run = firstLineOf(path).split(' ').value(0);
    // A thread can end between the listing and this read; it is then left out.
    if (run.isEmpty()) continue;
    auto name = names.find(tid);
    if (name == names.end()) {
      std::snprintf(path, sizeof path, "/proc/self/task/%ld/comm", tid);
      name = names.emplace(tid, QString::fromUtf8(firstLineOf(path))).first;
    }
    // The first schedstat field is the time spent running, in nanoseconds.
    times[tid] = {name->second, double(run.toULongLong()) / 1e6};
  }
  closedir(tasks);
  return times;
}

double FrameWork::otherThreadsTotalMs() const {
  double total = 0;
  for (const auto& [name, ms] : otherThreadsMs) total += ms;
  return total;
}

// What is left of the wall time: 31.2 ms with 2.0 on the CPU and 28.1 waiting leaves 1.1. The
// counters are read one after another, so a small negative rest is possible and becomes 0.
double FrameWork::offCoreMs() const { return std::max(0.0, wallMs - cpuMs - waitMs); }

QString FrameWork::describe() const {
  // Each arg fills the lowest marker left, so the calls follow the numbers and not the places in
  // the text: offCoreMs comes last because it is %8.
  QString text = QStringLiteral(
                     "%1 ms (cpu %2, waiting for a core %3, off the core %8, slept %4 times, %5 page faults): "
                     "%6 results arriving, %7 widgets built")
                     .arg(wallMs, 0, 'f', 1)
                     .arg(cpuMs, 0, 'f', 1)
                     .arg(waitMs, 0, 'f', 1)
                     .arg(blocked)
                     .arg(faults)
                     .arg(resultsArrived)
                     .arg(widgetsShown)
                     .arg(offCoreMs(), 0, 'f', 1);
  for (int kind = 0; kind < kWorkKinds; ++kind) {
    // Anything smaller would print as 0.0.
    if (ms[size_t(kind)] < 0.05) continue;
    text += QStringLiteral("; %1 %2").arg(QLatin1String(kNames[kind])).arg(ms[size_t(kind)], 0, 'f', 1);
    // move counts no events, so it has no number to show.
    if (kind != int(Work::move)) text += QStringLiteral(" (%1)").arg(events[size_t(kind)]);
  }
  if (costliestOtherMs >= 0.05)
    text +=
        QStringLiteral("; longest other: event type %1, %2 ms").arg(costliestOther).arg(costliestOtherMs, 0, 'f', 1);
  QStringList others;
  for (const auto& [name, ms] : otherThreadsMs)
    if (ms >= 0.05) others << QStringLiteral("%1 %2").arg(name).arg(ms, 0, 'f', 1);
  if (!others.isEmpty()) text += QStringLiteral("; other threads: ") + others.join(QStringLiteral(", "));
  return text;
}

WorkProbe* WorkProbe::active() { return running; }

void WorkProbe::begin() {
  work_ = FrameWork{};
  // Read before the clocks start, so that walking /proc is not charged to the frame.
  othersStart_ = otherThreadTimes();
  depth_ = 0;
  running = this;
  wallStart_ = clock().nsecsElapsed();
  cpuStart_ = threadCpuMs();
  waitStart_ = runQueueWaitMs();
  const Switches switches = threadSwitches();
  blockedStart_ = switches.blocked;
  faultsStart_ = switches.faults;
}

// Raising depth_ makes deliver pass the events sent by the step straight through; their time is
// already part of the move.
void WorkProbe::move(const std::function<void()>& step) {
  const qint64 start = clock().nsecsElapsed();
  ++depth_;
  step();
  --depth_;
  work_.ms[size_t(Work::move)] += double(clock().nsecsElapsed() - start) / 1e6;
}

FrameWork WorkProbe::end() {
  running = nullptr;
  work_.wallMs = double(clock().nsecsElapsed() - wallStart_) / 1e6;
  work_.cpuMs = threadCpuMs() - cpuStart_;
  work_.waitMs = runQueueWaitMs() - waitStart_;
  const Switches switches = threadSwitches();
  work_.blocked = switches.blocked - blockedStart_;
  work_.faults = switches.faults - faultsStart_;
  // Threads of one name add up (a pool's threads share theirs).
  std::map<QString, double> byName;
  // A thread that started during the frame counts from 0, and one that ended during it is missing
  // from this reading and adds nothing. A thread at 100.0 ms before and 120.3 now adds 20.3.
  for (const auto& [tid, named] : otherThreadTimes()) {
    const auto before = othersStart_.find(tid);
    byName[named.first] += named.second - (before == othersStart_.end() ? 0 : before->second.second);
  }
  for (const auto& [name, ms] : byName) work_.otherThreadsMs.emplace_back(name, ms);
  std::sort(work_.otherThreadsMs.begin(), work_.otherThreadsMs.end(),
            [](const auto& a, const auto& b) { return a.second > b.second; });
  return work_;
}

bool WorkProbe::deliver(QObject* receiver, QEvent* event, const std::function<bool()>& handle) {
  // Only events handled on the application's thread, for objects living there, touch work_, so the
  // counters need no lock.
  if (receiver->thread() != QCoreApplication::instance()->thread() ||
      QThread::currentThread() != QCoreApplication::instance()->thread())
    return handle();
  // These two counts come before the depth check, so they include nested events, which the timings
  // leave out.
  if (event->type() == QEvent::Polish) ++work_.widgetsShown;
  if (event->type() == QEvent::FutureCallOut) ++work_.resultsArrived;
  if (depth_ > 0) return handle();
  const Work kind = kindOf(event);
  const qint64 start = clock().nsecsElapsed();
  ++depth_;
  const bool handled = handle();
  --depth_;
  const double ms = double(clock().nsecsElapsed() - start) / 1e6;
  work_.ms[size_t(kind)] += ms;
  ++work_.events[size_t(kind)];
  if (kind == Work::other && ms > work_.costliestOtherMs) {
    work_.costliestOtherMs = ms;
    work_.costliestOther = int(event->type());
  }
  return handled;
}

}  // namespace bench_support
