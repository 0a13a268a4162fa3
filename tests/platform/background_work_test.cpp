#include "platform/background_work.h"

#include <gtest/gtest.h>

#include <QFuture>
#include <QThreadPool>

#include <string>

#if defined(Q_OS_LINUX)
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

struct Seen {
  int nice = 0;
  std::string name;
};

// The calling thread's nice value and name.
Seen seenHere() {
  Seen seen;
#if defined(Q_OS_LINUX)
  seen.nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  seen.name = name;
#endif
  return seen;
}

}  // namespace

#if defined(Q_OS_LINUX)
// Lowering the process instead of the worker would slow the interface thread with it.
TEST(BackgroundWork, LowersAndNamesOnlyTheWorkersThread) {
  const Seen before = seenHere();
  QThreadPool pool;
  QFuture<Seen> worker = platform::runInBackground(&pool, "test decoder", [] { return seenHere(); });
  worker.waitForFinished();
  const Seen onWorker = worker.result();
  EXPECT_GT(onWorker.nice, before.nice);
  EXPECT_EQ(onWorker.name, "test decoder");

  const Seen after = seenHere();
  EXPECT_EQ(after.nice, before.nice) << "the calling thread keeps its priority";
  EXPECT_EQ(after.name, before.name);
}
#endif
