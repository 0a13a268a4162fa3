#pragma once
// An httplib server that owns the accepted sockets itself, so that a handler can
// drop its connection with a real reset (RST) instead of a graceful close.

#include <httplib.h>

namespace sample {

class FaultServer : public httplib::Server {
 public:
  // Asks the connection that runs the current handler to end with a reset
  // before anything of the answer is written. Call only from a handler thread.
  static void resetCurrentConnection();

 private:
  bool process_and_close_socket(socket_t sock) override;
  bool waitForNextRequest(int sock) const;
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
