#pragma once
// An httplib server that owns the accepted sockets itself, so that a handler can
// drop its connection with a real reset (RST) instead of a graceful close.

#include <httplib.h>

#include <atomic>

namespace sample {

class FaultServer : public httplib::Server {
 public:
  // Asks the connection that runs the current handler to end with a reset
  // before anything of the answer is written. Call only from a handler thread.
  static void resetCurrentConnection();

  // Stops accepting and ends idle connections at once: httplib's own stop() leaves its
  // running flag up until every worker has returned, so a worker waiting for a kept-alive
  // connection's next request would hold the stop for the whole keep-alive time.
  void stopServing();

 private:
  bool serving() const { return is_running() && !stopping_.load(); }
  bool process_and_close_socket(socket_t sock) override;
  bool waitForRequest(int sock, time_t seconds) const;

  std::atomic<bool> stopping_{false};
};

// A listening socket that is never accepted from and whose backlog is full, so
// that new connections hang in their handshake: a blackholed peer.
class BlackholeListener {
 public:
  BlackholeListener() = default;
  BlackholeListener(const BlackholeListener&) = delete;
  BlackholeListener& operator=(const BlackholeListener&) = delete;
  ~BlackholeListener();

  bool open(const std::string& host, int port);
  void close();

 private:
  int listener_ = -1;
  int fillers_[2] = {-1, -1};
};

}  // namespace sample
