/*
 * Tests the sample service from outside, over real sockets, and through its in-process calls for
 * faults, canned answers and the request log. The fixture starts a fresh service for each test, so
 * faults, answers and log entries set in one test do not reach the next. Ordinary checks go
 * through an HTTP client. Checks of refused, pending, stalled or reset connections use raw
 * sockets, because they need the errno or the absence of bytes. The stop test runs without the
 * fixture, since it has to end the service itself.
 */
#include "sample_service.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <future>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>

using sample::FaultKind;
using sample::FaultMode;
using sample::SampleService;

namespace {

// Pending means that the wait ran out with no verdict, which is how a connect that is neither
// accepted nor refused shows up.
enum class Connect { Established, Refused, Pending };

// A raw connect, so that the test sees what a real peer sees.
Connect tryConnect(int port, int waitMs, int* fdOut = nullptr) {
  // The socket is non-blocking so that connect returns at once and the poll below, not the
  // system's own connect timeout, decides how long to wait.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
  ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  pollfd p{fd, POLLOUT, 0};
  Connect result = Connect::Pending;
  // A finished connect makes the socket writable whether it succeeded or failed, so poll alone
  // cannot tell the two apart; SO_ERROR does.
  if (::poll(&p, 1, waitMs) > 0) {
    int err = 0;
    socklen_t len = sizeof(err);
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    // Any connect error counts as Refused, not only ECONNREFUSED.
    result = err == 0 ? Connect::Established : Connect::Refused;
  }
  // The caller owns the descriptor only when it passed fdOut and the connect succeeded. In the
  // other cases it is closed here and fdOut keeps its old value. The descriptor handed over is
  // still non-blocking.
  if (fdOut && result == Connect::Established) {
    *fdOut = fd;
  } else {
    ::close(fd);
  }
  return result;
}

// Sends a raw GET and answers what the socket gave back within `waitMs`:
// the bytes, and the errno of the read that ended it (0 for an orderly close).
struct RawAnswer {
  std::string bytes;
  int error = 0;
  bool timedOut = false;
};

// Connects with its own limit of 1000 ms, which is not taken out of waitMs, then reads until the
// peer closes, an error comes or the deadline passes.
RawAnswer rawGet(int port, const std::string& path, int waitMs) {
  int fd = -1;
  RawAnswer answer;
  if (tryConnect(port, 1000, &fd) != Connect::Established) {
    // A connect that is still pending after the second is reported as ECONNREFUSED too, so this
    // value does not tell the two apart.
    answer.error = ECONNREFUSED;
    return answer;
  }
  // "Connection: close" asks the server to close after its answer. That close ends the read loop,
  // as the answer's length is not parsed here.
  const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  // One deadline covers the whole answer. Bytes that trickle in do not extend it, because the time
  // left is worked out anew on each round.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  char buf[4096];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    // The check for time left must come before poll, which would wait without limit on a negative
    // timeout.
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
      answer.timedOut = true;
      break;
    }
    // Poll also wakes for a reset, though only POLLIN was asked for; recv then fails and its errno
    // becomes the answer's error.
    const ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
    if (n < 0) {
      answer.error = errno;
      break;
    }
    // Zero bytes mean an orderly close, so error stays 0 and timedOut stays false.
    if (n == 0) break;
    answer.bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return answer;
}

class SampleServiceTest : public ::testing::Test {
 protected:
  // The assertion ends the test here if the service does not start, so no test body runs without
  // its ports.
  void SetUp() override { ASSERT_TRUE(service.start()); }
  httplib::Client client(const std::string& listener) {
    httplib::Client c("127.0.0.1", service.port(listener));
    // Five seconds bound a read from a path that does not answer, so a broken test fails instead
    // of hanging.
    c.set_read_timeout(5);
    return c;
  }
  SampleService service;
};

}  // namespace

TEST_F(SampleServiceTest, EveryListenerAnswersTheRootWith204) {
  for (const std::string& name : service.listeners()) {
    auto res = client(name).Get("/");
    ASSERT_TRUE(res) << name;
    EXPECT_EQ(res->status, 204) << name;
  }
  EXPECT_EQ(service.apiRoots().size(), 3u);
  EXPECT_EQ(service.backupRoots().size(), 2u);
}

// The comparison covers order as well as content: the pages must come as 1, 2, 3, 4.
TEST_F(SampleServiceTest, PageConfigIsAnEnvelopeWithTheFourTabKinds) {
  auto res = client("api1").Get("/portal/pageConfig?mobileId=m&channelId=web&version=1.0.0");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  const auto body = nlohmann::json::parse(res->body);
  EXPECT_EQ(body["code"], 200);
  std::vector<int> types;
  for (const auto& page : body["data"]["vwPageVOS"]) types.push_back(page["pageType"].get<int>());
  EXPECT_EQ(types, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(SampleServiceTest, BackupDomainsAreTheEncryptedRoots) {
  auto res = client("backup0").Get("/portal/backupDomains");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  // The body is not JSON until it has been decrypted, so the service's own decrypt must run before
  // the parse.
  const auto domains = nlohmann::json::parse(service.decrypt(res->body));
  EXPECT_EQ(domains["api"].get<std::vector<std::string>>(), service.apiRoots());
  EXPECT_EQ(domains["backApi"].get<std::vector<std::string>>(), service.backupRoots());
  EXPECT_EQ(domains["cdn"], service.root("static"));
  EXPECT_EQ(domains["domain"], service.root("web"));
  EXPECT_FALSE(client("api0").Get("/portal/backupDomains")->status == 200) << "only backup roots serve it";
}

TEST_F(SampleServiceTest, LogsMethodPathQueryHeadersAndBody) {
  httplib::Headers headers{{"token", "t-1"},      {"device", "{}"},     {"encType", "1"},
                           {"Range", "bytes=5-"}, {"User-Agent", "ua"}, {"X-Other", "not logged"}};
  // The answer is not looked at; the test is about what the log keeps. The query carries
  // percent-encoded bytes to show that it is logged as sent, not decoded.
  client("api0").Post("/portal/anything?a=1&b=%E4%BD%A0", headers, "{\"k\":1}", "application/json");
  const auto log = service.requestsTo("/portal/anything");
  ASSERT_EQ(log.size(), 1u);
  const auto& r = log.front();
  EXPECT_EQ(r.listener, "api0");
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.query, "a=1&b=%E4%BD%A0");
  EXPECT_EQ(r.body, "{\"k\":1}");
  EXPECT_EQ(r.header("token"), "t-1");
  EXPECT_EQ(r.header("encType"), "1");
  EXPECT_EQ(r.header("Range"), "bytes=5-");
  EXPECT_EQ(r.header("User-Agent"), "ua");
  EXPECT_FALSE(r.hasHeader("X-Other"));
  EXPECT_GT(r.timeMs, 0);
}

TEST_F(SampleServiceTest, CannedAnswersReplaceTheBuiltInOnesOnEveryApiRoot) {
  // The answer is set by path alone, with no listener, which is why both api0 and api2 give it
  // below.
  service.setAnswer("/portal/pageConfig", {200, "text/plain", "not json"});
  EXPECT_EQ(client("api0").Get("/portal/pageConfig")->body, "not json");
  EXPECT_EQ(client("api2").Get("/portal/pageConfig")->body, "not json");
  service.clearAnswers();
  EXPECT_NE(client("api0").Get("/portal/pageConfig")->body, "not json");
}

TEST_F(SampleServiceTest, RefusedListenerRefusesAndComesBack) {
  const int port = service.port("api0");
  service.setFault("api0", "", {FaultKind::Refuse});
  EXPECT_EQ(tryConnect(port, 1000), Connect::Refused);
  EXPECT_EQ(tryConnect(service.port("api1"), 1000), Connect::Established) << "other listeners stay up";
  // Setting Ok for the same listener and path replaces the Refuse fault, and the listener must
  // accept again on its old port.
  service.setFault("api0", "", {FaultKind::Ok});
  EXPECT_EQ(client("api0").Get("/")->status, 204);
}

TEST_F(SampleServiceTest, BlackholedConnectNeverCompletes) {
  service.setFault("api1", "", {FaultKind::Blackhole});
  // Nothing answers the handshake, so poll runs its full 300 ms and tryConnect returns Pending. A
  // refusal would have come back as an error instead.
  EXPECT_EQ(tryConnect(service.port("api1"), 300), Connect::Pending);
  service.clearFaults();
  EXPECT_EQ(client("api1").Get("/")->status, 204);
}

TEST_F(SampleServiceTest, StalledPathReadsTheRequestAndNeverAnswers) {
  service.setFault("api0", "/portal/pageConfig", {FaultKind::Stall});
  // The raw read separates silence from a close: a stall must end in timedOut with no bytes, after
  // the full 1000 ms.
  const RawAnswer stalled = rawGet(service.port("api0"), "/portal/pageConfig", 1000);
  EXPECT_TRUE(stalled.timedOut);
  EXPECT_TRUE(stalled.bytes.empty());
  EXPECT_EQ(service.requestsTo("/portal/pageConfig").size(), 1u) << "the request was read before the stall";
  EXPECT_EQ(client("api0").Get("/")->status, 204) << "other paths answer";
}

TEST_F(SampleServiceTest, AHeldPathAnswersAsUsualOnceTheFaultsAreCleared) {
  service.setFault("api0", "/portal/pageConfig", {FaultKind::Hold});
  // The async policy is needed: a deferred call would not start before get(), and the loop below
  // would wait for a request that nobody sends.
  std::future<httplib::Result> held =
      std::async(std::launch::async, [this] { return client("api0").Get("/portal/pageConfig"); });
  while (service.requestsTo("/portal/pageConfig").empty()) std::this_thread::yield();
  EXPECT_EQ(held.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "read, not answered";
  // The faults must be cleared before the client's five-second read timeout, or the held call
  // would end in an error.
  service.clearFaults();
  const httplib::Result answer = held.get();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(nlohmann::json::parse(answer->body)["code"], 200) << "the route's own answer";
}

TEST_F(SampleServiceTest, ResetDropsTheConnectionWithoutAnswer) {
  service.setFault("api2", "", {FaultKind::Reset});
  const RawAnswer reset = rawGet(service.port("api2"), "/portal/pageConfig", 2000);
  EXPECT_FALSE(reset.timedOut);
  EXPECT_TRUE(reset.bytes.empty());
  // An orderly close would leave error at 0, so this tells an abrupt reset from a server that
  // merely hangs up.
  EXPECT_EQ(reset.error, ECONNRESET);
}

TEST_F(SampleServiceTest, StatusDelayAndDripShapeTheAnswer) {
  service.setFault("api0", "/portal/pageConfig", {FaultKind::Status, 503});
  EXPECT_EQ(client("api0").Get("/portal/pageConfig")->status, 503);

  // Each fault here replaces the one before it on the same path: with the 503 still in force, the
  // delayed answer could not be 200.
  service.setFault("api0", "/portal/pageConfig", {FaultKind::Delay, 300});
  auto start = std::chrono::steady_clock::now();
  auto delayed = client("api0").Get("/portal/pageConfig");
  ASSERT_TRUE(delayed);
  EXPECT_EQ(delayed->status, 200);
  // The limit is 10 ms below the 300 ms delay, to leave room for timer rounding.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(290));

  service.setFault("api0", "/portal/pageConfig", {FaultKind::Drip, 5});
  start = std::chrono::steady_clock::now();
  auto dripped = client("api0").Get("/portal/pageConfig");
  ASSERT_TRUE(dripped);
  EXPECT_EQ(dripped->status, 200);
  // The drip is reckoned in pieces of 16 bytes with 5 ms between them. A body of 165 bytes counts
  // as 10 whole pieces with 9 gaps, so it must take at least 45 ms.
  const size_t chunks = dripped->body.size() / 16;
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5 * (chunks - 1)));
  EXPECT_EQ(nlohmann::json::parse(dripped->body)["code"], 200) << "the whole body arrives";
}

TEST_F(SampleServiceTest, ControlEndpointSetsFaultsAndAnswersAndReadsTheLog) {
  auto c = client("probe");
  ASSERT_EQ(c.Post("/__control/fault", R"({"listener":"api0","path":"/portal/pageConfig","mode":"status","value":500})",
                   "application/json")
                ->status,
            204);
  EXPECT_EQ(client("api0").Get("/portal/pageConfig")->status, 500);
  EXPECT_EQ(c.Post("/__control/fault", R"({"listener":"probe","mode":"refuse"})", "application/json")->status, 400)
      << "a listener does not close itself";
  // An unknown mode is turned down with 400.
  EXPECT_EQ(c.Post("/__control/fault", R"({"listener":"api0","mode":"sideways"})", "application/json")->status, 400);

  ASSERT_EQ(
      c.Post("/__control/answer", R"({"path":"/portal/x","status":200,"body":"[1]"})", "application/json")->status,
      204);
  EXPECT_EQ(client("api1").Get("/portal/x")->body, "[1]");

  const auto log = nlohmann::json::parse(c.Get("/__control/log")->body);
  ASSERT_FALSE(log.empty());
  // The last entry is the call to api1, although the log itself was fetched after it, so the
  // control request does not appear in its own answer.
  EXPECT_EQ(log.back()["path"], "/portal/x");
  EXPECT_EQ(nlohmann::json::parse(c.Get("/__control/ports")->body)["api0"], service.port("api0"));

  // One reset undoes all that was set above: the log is empty and pageConfig, which gave 500,
  // gives 200 again.
  ASSERT_EQ(c.Post("/__control/reset", "", "application/json")->status, 204);
  EXPECT_TRUE(service.requests().empty());
  EXPECT_EQ(client("api0").Get("/portal/pageConfig")->status, 200);
}

TEST(SampleServiceStop, StopReleasesStalledRequestsAndPorts) {
  SampleService service;
  ASSERT_TRUE(service.start());
  service.setFault("api0", "", {FaultKind::Stall});
  // The read could wait ten seconds, far beyond the three allowed below, so finishing in time
  // shows that stop() cut the stalled connection.
  std::thread stalled([&] { rawGet(service.port("api0"), "/", 10000); });
  // Gives the thread time to connect and send, so that stop() meets a request that is already
  // stalled.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto start = std::chrono::steady_clock::now();
  // The port is read before stop() so that the last check can try the same one after the listener
  // is gone.
  const int port = service.port("api0");
  service.stop();
  stalled.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(tryConnect(port, 500), Connect::Refused);
}
