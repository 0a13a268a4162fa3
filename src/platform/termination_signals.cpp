#include "platform/termination_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace platform {

#ifdef Q_OS_UNIX

namespace {

// A signal handler may only write to a descriptor: the byte wakes the event loop.
int g_wakeWrite = -1;

void onSignal(int signal) {
  const int saved = errno;
  const char byte = char(signal);
  [[maybe_unused]] const ssize_t written = ::write(g_wakeWrite, &byte, 1);
  errno = saved;
}

}  // namespace

void TerminationSignals::install(std::function<void()> onRequest) {
  if (g_wakeWrite >= 0) return;
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
  ::fcntl(pair[1], F_SETFL, O_NONBLOCK);
  g_wakeWrite = pair[1];
  auto* notifier = new QSocketNotifier(pair[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, onRequest = std::move(onRequest)] {
    char bytes[16];
    [[maybe_unused]] const ssize_t read = ::read(int(notifier->socket()), bytes, sizeof bytes);
    onRequest();
  });
  struct sigaction action = {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  // The handler serves one request; a second one finds the default action again.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (const int signal : {SIGTERM, SIGINT}) ::sigaction(signal, &action, nullptr);
}

#else

// Windows sends a window close or a console event, not these signals.
void TerminationSignals::install(std::function<void()>) {}

#endif

}  // namespace platform
