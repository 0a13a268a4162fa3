#include "fault_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sample {
namespace {

thread_local bool t_resetRequested = false;

bool waitFor(int fd, short events, time_t sec, time_t usec) {
  pollfd p{fd, events, 0};
  const int timeoutMs = static_cast<int>(sec * 1000 + usec / 1000);
  int rc;
  do {
    rc = ::poll(&p, 1, timeoutMs);
  } while (rc < 0 && errno == EINTR);
  return rc > 0 && (p.revents & (events | POLLHUP | POLLERR));
}

std::pair<std::string, int> endpoint(int fd, bool peer) {
  sockaddr_storage addr{};
  socklen_t len = sizeof(addr);
  const int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len)
                      : ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  if (rc != 0 || addr.ss_family != AF_INET) return {"", -1};
  const auto* in = reinterpret_cast<sockaddr_in*>(&addr);
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text));
  return {text, ntohs(in->sin_port)};
}

// The connection as httplib's request parser sees it. Writes are swallowed once
// a reset was asked for, so that the peer gets nothing but the RST.
class SocketStream final : public httplib::Stream {
 public:
  SocketStream(int fd, time_t readSec, time_t readUsec, time_t writeSec, time_t writeUsec)
      : fd_(fd), readSec_(readSec), readUsec_(readUsec), writeSec_(writeSec), writeUsec_(writeUsec) {}

  bool is_readable() const override { return bufferedBytes() > 0 || waitFor(fd_, POLLIN, readSec_, readUsec_); }
  bool is_writable() const override { return waitFor(fd_, POLLOUT, writeSec_, writeUsec_); }

  // httplib reads the request line and headers one byte at a time: serve those
  // from a buffer instead of one poll and one recv per byte.
  ssize_t read(char* ptr, size_t size) override {
    if (t_resetRequested) return -1;
    if (bufferedBytes() == 0) {
      if (!is_readable()) return -1;
      if (size >= sizeof(buffer_)) return receive(ptr, size);
      const ssize_t n = receive(buffer_, sizeof(buffer_));
      if (n <= 0) return n;
      begin_ = 0;
      end_ = static_cast<size_t>(n);
    }
    const size_t n = std::min(size, bufferedBytes());
    std::memcpy(ptr, buffer_ + begin_, n);
    begin_ += n;
    return static_cast<ssize_t>(n);
  }

  // Bytes of the next request already read from the socket.
  size_t bufferedBytes() const { return end_ - begin_; }

  ssize_t write(const char* ptr, size_t size) override {
    if (t_resetRequested) return static_cast<ssize_t>(size);
    if (!is_writable()) return -1;
    ssize_t n;
    do {
      n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { std::tie(ip, port) = endpoint(fd_, true); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { std::tie(ip, port) = endpoint(fd_, false); }
  socket_t socket() const override { return fd_; }

 private:
  ssize_t receive(char* ptr, size_t size) {
    ssize_t n;
    do {
      n = ::recv(fd_, ptr, size, 0);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  int fd_;
  char buffer_[4096];
  size_t begin_ = 0;
  size_t end_ = 0;
  time_t readSec_, readUsec_, writeSec_, writeUsec_;
};

// httplib answers brotli whenever the client accepts it, at brotli's slowest
// quality: a 300 KB chapter took the service 0.7 s to compress. gzip is what the
// service's own server does and costs a few milliseconds.
void offerGzipOnly(httplib::Request& req) {
  const auto it = req.headers.find("Accept-Encoding");
  if (it == req.headers.end()) return;
  std::string accepted;
  std::size_t from = 0;
  const std::string& value = it->second;
  while (from <= value.size()) {
    std::size_t to = value.find(',', from);
    if (to == std::string::npos) to = value.size();
    std::string coding = value.substr(from, to - from);
    coding.erase(0, coding.find_first_not_of(' '));
    if (coding.rfind("br", 0) != 0) accepted += (accepted.empty() ? "" : ", ") + coding;
    from = to + 1;
  }
  it->second = accepted;
}

}  // namespace

void FaultServer::resetCurrentConnection() { t_resetRequested = true; }

void FaultServer::stopServing() {
  stopping_ = true;
  stop();
}

bool FaultServer::waitForRequest(int sock, time_t seconds) const {
  // In short slices, so that stop() does not wait for idle connections.
  const int slices = static_cast<int>(seconds * 20);
  for (int i = 0; i < slices && serving(); ++i) {
    if (waitFor(sock, POLLIN, 0, 50 * 1000)) return true;
  }
  return false;
}

bool FaultServer::process_and_close_socket(socket_t sock) {
  t_resetRequested = false;
  // httplib writes the head and the body of an answer separately. With Nagle on,
  // the body of every answer after the first on a kept-alive connection waits for
  // the peer's delayed acknowledgement of the head (about 40 ms on loopback).
  const int noDelay = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
  SocketStream stream(sock, read_timeout_sec_, read_timeout_usec_, write_timeout_sec_, write_timeout_usec_);
  bool ok = false;
  size_t remaining = keep_alive_max_count_;
  while (remaining > 0 && serving()) {
    // A new connection's first request comes within the read time-out; between requests on
    // a kept-alive connection, wait at most the keep-alive time. A client may open a
    // connection and send nothing on it.
    const bool first = remaining == keep_alive_max_count_;
    if (stream.bufferedBytes() == 0 && !waitForRequest(sock, first ? read_timeout_sec_ : keep_alive_timeout_sec_))
      break;
    bool closed = false;
    ok = process_request(stream, remaining == 1, closed, offerGzipOnly);
    if (!ok || closed || t_resetRequested) break;
    --remaining;
  }
  if (t_resetRequested) {
    linger hard{1, 0};
    ::setsockopt(sock, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
  } else {
    ::shutdown(sock, SHUT_RDWR);
  }
  ::close(sock);
  t_resetRequested = false;
  return ok;
}

BlackholeListener::~BlackholeListener() { close(); }

bool BlackholeListener::open(const std::string& host, int port) {
  close();
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return false;
  const int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, host.c_str(), &addr.sin_addr);
  // A backlog of 0 holds one finished handshake; once it is taken by a filler,
  // the kernel drops every further SYN, so the peer's connect never completes.
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(listener_, 0) != 0) {
    close();
    return false;
  }
  for (int& filler : fillers_) {
    filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (filler >= 0) ::connect(filler, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  }
  ::usleep(20 * 1000);  // let the fillers' handshakes land in the queue
  return true;
}

void BlackholeListener::close() {
  for (int& filler : fillers_) {
    if (filler >= 0) ::close(filler);
    filler = -1;
  }
  if (listener_ >= 0) ::close(listener_);
  listener_ = -1;
}

}  // namespace sample
