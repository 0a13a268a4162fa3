#include "platform/background_work.h"

#include <QThread>

#if defined(Q_OS_LINUX)
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

#if defined(Q_OS_LINUX)
// Weighs about a tenth of the interface thread when both want a core.
constexpr int kNice = 10;
#endif

}  // namespace

void becomeBackgroundThread(const char* name) {
  thread_local bool lowered = false;
  if (lowered) return;
  lowered = true;
#if defined(Q_OS_LINUX)
  pthread_setname_np(pthread_self(), name);
  // Per thread on Linux, where the priority that QThread sets has no levels for
  // ordinary threads.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kNice);
#else
  Q_UNUSED(name)
  QThread::currentThread()->setPriority(QThread::LowPriority);
#endif
}

}  // namespace platform
