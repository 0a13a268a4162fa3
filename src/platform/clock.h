#pragma once
// The one source of time for everything that waits or expires.
//
// Time-outs, debounces, throttles, failover windows and cache lifetimes read
// Clock::nowMs() and arm their timers with Clock::timerMs(). Tests speed the
// whole program up with setScale() (virtual milliseconds per real millisecond)
// and jump over long lifetimes with advance(); nothing ever sleeps for real.

#include <QDateTime>
#include <QtGlobal>

#include <chrono>

namespace platform {

class Clock {
 public:
  // Virtual wall time in milliseconds since the epoch.
  static qint64 nowMs();
  static QDateTime now();

  // Virtual monotonic time in milliseconds; never jumps backwards except by reset().
  static qint64 monotonicMs();

  // The real interval in milliseconds after which a timer must fire to wait
  // `virtualMs` of virtual time. Never below 0; a positive wait stays at least 1 ms.
  static int timerMs(qint64 virtualMs);
  static std::chrono::milliseconds timer(std::chrono::milliseconds virtualDuration);

  // Tests: 100 makes a 7 s debounce end after 70 ms of real time.
  static void setScale(double virtualPerReal);
  static double scale();

  // The real interval for a guard against a peer that stopped answering (a
  // server's connect and receive time-outs, a worker's handshake). Such guards
  // follow their own scale, 1 unless a test of the time-out itself sets it, so a
  // test that speeds the program up does not also cut a busy server short.
  static int peerTimerMs(qint64 virtualMs);
  static std::chrono::milliseconds peerTimer(std::chrono::milliseconds virtualDuration);
  static void setPeerScale(double virtualPerReal);
  static double peerScale();
  // Tests: moves virtual time on at once (cache expiry, the 180 s dead window...).
  static void advance(qint64 ms);
  // Back to real time at scale 1, peer guards included.
  static void reset();
};

}  // namespace platform
