#pragma once
// Work that other threads do for the interface thread (decoding pictures) runs
// below its priority: on a machine of two cores, two decoders at the interface
// thread's own priority left it waiting whole frames for a core while it only had
// a paint to do. Only threads of pools of their own are lowered, since a thread
// cannot be raised again.

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace platform {

// The calling thread, named `name` (at most 15 letters, as the system's tools
// show it), runs below the interface thread's priority from now on. Cheap after
// the first call on a thread.
void becomeBackgroundThread(const char* name);

// `work` on `pool` (a pool of its own, never the global one) in a thread named
// `name`, below the interface thread.
template <typename Work>
auto runInBackground(QThreadPool* pool, const char* name, Work work) {
  return QtConcurrent::run(pool, [name, work = std::move(work)]() mutable {
    becomeBackgroundThread(name);
    return work();
  });
}

}  // namespace platform
