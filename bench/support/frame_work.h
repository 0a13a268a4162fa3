#pragma once
// What the interface thread did in one frame, by kind of work, so that a bench
// can name what its longest frame held: the move itself (a scroll's layout and
// the items it builds), results that other threads hand over (decoded pictures),
// queued calls, layouts asked for, and paints. Beside the wall time, the
// thread's own CPU time, which a loaded machine does not stretch.

#include <QString>

#include <array>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class QEvent;
class QObject;

namespace bench_support {

enum class Work { move, arriving, queued, layout, paint, other };
constexpr int kWorkKinds = 6;

struct FrameWork {
  double wallMs = 0;
  double cpuMs = 0;
  double waitMs = 0;                     // runnable but waiting for a core (the kernel's scheduler statistics)
  long blocked = 0;                      // times the thread slept (a lock, a read, a fault waiting on another thread)
  long faults = 0;                       // page faults, minor and major
  std::array<double, kWorkKinds> ms{};   // wall time of the outermost events of each kind
  std::array<int, kWorkKinds> events{};  // outermost events of each kind
  int widgetsShown = 0;                  // widgets polished for their first show: items built
  int resultsArrived = 0;                // future results handed to the interface thread
  int costliestOther = 0;                // the type of the longest event of no kind above
  double costliestOtherMs = 0;
  // CPU time of the process's other threads while the frame ran, by thread name,
  // largest first: what held the cores when the interface thread waited for one.
  std::vector<std::pair<QString, double>> otherThreadsMs;

  double otherThreadsTotalMs() const;
  // Neither running nor waiting for a core: asleep (a lock, another thread's
  // work awaited) or, in a virtual machine, the core taken by its host.
  double offCoreMs() const;

  double msOf(Work work) const { return ms[size_t(work)]; }
  // "31.2 ms (cpu 2.0, waiting for a core 28.1, off the core 1.1, ...): 7 results arriving, ...; move 1.1; ...;
  // other threads: comic decode 20.3, ..."
  QString describe() const;
};

// Times the interface thread's events while a frame runs; the benchmarks'
// application hands every event through `deliver`.
class WorkProbe {
 public:
  // The probe of the frame under way, or none.
  static WorkProbe* active();

  void begin();
  // The move, timed as such.
  void move(const std::function<void()>& step);
  FrameWork end();

  bool deliver(QObject* receiver, QEvent* event, const std::function<bool()>& handle);

 private:
  // CPU ms of each other thread of the process so far, by thread id, with its name.
  using ThreadTimes = std::map<long, std::pair<QString, double>>;
  static ThreadTimes otherThreadTimes();

  FrameWork work_;
  ThreadTimes othersStart_;
  int depth_ = 0;
  qint64 wallStart_ = 0;
  double cpuStart_ = 0;
  double waitStart_ = 0;
  long blockedStart_ = 0;
  long faultsStart_ = 0;
};

}  // namespace bench_support
