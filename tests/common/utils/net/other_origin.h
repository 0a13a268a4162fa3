#pragma once
// A loopback server of another origin, no root of the service: it answers every
// GET and POST with a success envelope and counts what reached it, so that a
// request sent on to it by a redirect would pass for a good answer.

#include <httplib.h>

#include <atomic>
#include <string>
#include <thread>

namespace net_testing {

class OtherOrigin {
 public:
  static constexpr const char* kBody = R"({"code":200,"message":"success","data":{"title":"elsewhere"}})";

  OtherOrigin() {
    const auto answer = [this](const httplib::Request& req, httplib::Response& res) {
      ++requests_;
      if (req.has_header("token")) ++tokens_;
      res.set_content(kBody, "application/json; charset=utf-8");
    };
    server_.Get(".*", answer);
    server_.Post(".*", answer);
    port_ = server_.bind_to_any_port("127.0.0.1");
    // Bound and listening: a connection waits in the backlog until the loop takes it.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~OtherOrigin() {
    // A stop before the loop runs would be lost, and the loop would never end.
    while (!server_.is_running()) std::this_thread::yield();
    server_.stop();
    thread_.join();
  }
  OtherOrigin(const OtherOrigin&) = delete;
  OtherOrigin& operator=(const OtherOrigin&) = delete;

  int port() const { return port_; }
  std::string root() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  int requests() const { return requests_; }
  int tokens() const { return tokens_; }

 private:
  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
  std::atomic<int> requests_{0};
  std::atomic<int> tokens_{0};
};

}  // namespace net_testing
