#include "platform/memory_release.h"

#include "platform/clock.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(Q_OS_LINUX)
#include "platform/linux/font_file_pages.h"
#endif

namespace {

// Takes milliseconds: run off the interface thread.
void returnFreedMemoryToSystem() {
#if defined(__GLIBC__)
  // Every arena, not only the top of the main heap: free pages inside them too.
  malloc_trim(0);
#endif
#if defined(Q_OS_LINUX)
  // The text drawn in the burst mapped pages of the font files; its glyphs are cached.
  platform::linux_fonts::releaseReadFontPages();
#endif
}

}  // namespace

namespace platform {

void releaseLargeBlocksToSystem() {
#if defined(__GLIBC__)
  // glibc raises its mmap threshold to the size of each large block freed, so
  // after the first decoded page all later ones come from the per-thread heaps,
  // which fragment and keep their pages: reading a comic grew by tens of
  // megabytes that were free yet resident. A fixed threshold keeps blocks of a
  // page's size on mappings of their own, which free gives back at once; reply
  // bodies and the like stay below it.
  constexpr int kThresholdBytes = 512 * 1024;
  mallopt(M_MMAP_THRESHOLD, kThresholdBytes);
  // One heap per thread that ever allocated (the picture pool, the animation
  // library's eight rasterisers, the workers) keeps its own free pages and its own
  // start-up faults: two heaps shared by all serve the client's few busy threads.
  mallopt(M_ARENA_MAX, 2);
#endif
}

FreedMemoryReturn& FreedMemoryReturn::instance() {
  static FreedMemoryReturn* instance = new FreedMemoryReturn(qApp);
  return *instance;
}

FreedMemoryReturn::FreedMemoryReturn(QObject* parent) : QObject(parent), quiet_(new QTimer(this)) {
  quiet_->setSingleShot(true);
  connect(quiet_, &QTimer::timeout, this, &FreedMemoryReturn::start);
}

void FreedMemoryReturn::noteChurn() {
  if (running_) {
    // What this return misses is given back by the next one.
    churnWhileRunning_ = true;
    return;
  }
  quiet_->start(Clock::timerMs(kQuietMs));
}

bool FreedMemoryReturn::isPending() const { return quiet_->isActive() || running_; }

void FreedMemoryReturn::start() {
  running_ = true;
  auto* watcher = new QFutureWatcher<void>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
    watcher->deleteLater();
    running_ = false;
    if (std::exchange(churnWhileRunning_, false)) noteChurn();
    emit returned();
  });
  watcher->setFuture(QtConcurrent::run(&returnFreedMemoryToSystem));
}

}  // namespace platform
