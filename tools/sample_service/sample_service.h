#pragma once
// The loopback stand-in for the reading service: several listeners on 127.0.0.1
// (API roots, backup roots, the static-resource and web hosts, the outside probe
// site), a log of every request, fault modes per listener and path, canned
// answers that tests put in place of the built-in ones, and a small catalogue
// (books, chapters, users, comments, messages, orders) behind the built-in API.

#include "fault_mode.h"

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sample {

struct ServiceOptions {
  std::string host = "127.0.0.1";
  // 0 picks a free port. The defaults of the client's build settings use these.
  std::vector<int> apiPorts{0, 0, 0};
  std::vector<int> backupPorts{0, 0};
  int staticPort = 0;
  int webPort = 0;
  int probePort = 0;
  // Speech audio through espeak-ng; off gives sine tones of the same layout.
  bool speech = true;
  // A folder that keeps the made media (pages, covers, speech) for later runs and
  // other processes; "" takes the folder named by ORVELLE_SAMPLE_MEDIA, if any.
  std::string mediaCache;

  // The fixed ports that the client's default build settings point at.
  static ServiceOptions defaultPorts();
};

struct LoggedRequest {
  std::string listener;
  std::string method;
  std::string path;
  std::string query;                           // raw, without "?"
  std::map<std::string, std::string> headers;  // token, device, encType, Range, User-Agent
  std::string body;
  int64_t timeMs = 0;  // wall clock, ms since the epoch

  std::string header(const std::string& name) const;
  bool hasHeader(const std::string& name) const;
};

struct CannedAnswer {
  int status = 200;
  std::string contentType = "application/json; charset=utf-8";
  std::string body;
  std::map<std::string, std::string> headers;  // "Location" of a redirect
};

// Rewrites the body of a built-in API answer (see canned.h for ready ones).
using AnswerFilter = std::function<std::string(const std::string& body)>;

class Catalogue;
class MediaStore;

class SampleService {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  explicit SampleService(ServiceOptions options = {});
  ~SampleService();
  SampleService(const SampleService&) = delete;
  SampleService& operator=(const SampleService&) = delete;

  bool start(std::string* error = nullptr);
  void stop();

  // Listener names: "api0".."apiN", "backup0".., "static", "web", "probe".
  std::vector<std::string> listeners() const;
  int port(const std::string& listener) const;
  std::string root(const std::string& listener) const;  // "http://127.0.0.1:<port>/"
  std::vector<std::string> apiRoots() const;
  std::vector<std::string> backupRoots() const;

  // `path` "" applies to the whole listener; refuse and blackhole always do.
  void setFault(const std::string& listener, const std::string& path, FaultMode mode);
  // The same on every API root.
  void setApiFault(const std::string& path, FaultMode mode);
  void clearFaults();

  // Replaces the built-in answer of an API path ("/portal/pageConfig") on every API root.
  void setAnswer(const std::string& path, CannedAnswer answer);
  void clearAnswer(const std::string& path);
  // Keeps the built-in answer of an API path but passes its body through `filter`.
  void setFilter(const std::string& path, AnswerFilter filter);
  void clearFilter(const std::string& path);
  void clearAnswers();  // canned answers and filters

  // The state behind the built-in API, and the generated media of the static host.
  Catalogue& catalogue() { return *catalogue_; }
  MediaStore& media() { return *media_; }
  const ServiceOptions& options() const { return options_; }
  // Makes the media of the featured books and of those marked to be made ahead now
  // rather than on first request (with `everyCover`, the covers of the other books
  // too); returns early when stop() is called meanwhile.
  void warmUpMedia(bool everyCover = false);

  // Bytes of the huge answers sent so far (the faults "huge" and "hugeChunked").
  uint64_t hugeBytesSent() const { return hugeBytesSent_.load(); }

  std::vector<LoggedRequest> requests() const;
  std::vector<LoggedRequest> requestsTo(const std::string& path) const;
  void clearLog();

  // Routes. API routes answer on every API root, backup routes on every backup root.
  void onApi(const std::string& method, const std::string& path, Handler handler);
  void onBackup(const std::string& method, const std::string& path, Handler handler);
  // A pattern is a path in which "*" stands for one whole segment: "/files/*/*/*".
  void onStatic(const std::string& method, const std::string& pattern, Handler handler);
  void onWeb(const std::string& method, const std::string& pattern, Handler handler);

  // The AES form the client expects ("portal/backupDomains", the sign-in fields).
  std::string encrypt(const std::string& plain) const;
  std::string decrypt(const std::string& cipher) const;

  // The envelope every API answer is wrapped in.
  static std::string envelope(int code, const std::string& message, const std::string& dataJson);

 private:
  enum class Role { Api, Backup, Static, Web, Probe };
  struct Route {
    std::string method;
    std::string pattern;
    Handler handler;
  };
  struct Listener;

  void installRoutes(Listener& listener);
  void addRoute(Role role, const std::string& method, const std::string& pattern, Handler handler);
  const Handler* routeFor(Role role, const httplib::Request& req) const;
  bool startListener(Listener& listener, std::string* error);
  void stopListener(Listener& listener);
  void applyConnectFault(Listener& listener);
  void dispatch(Listener& listener, const httplib::Request& req, httplib::Response& res, const Handler& handler);
  void postRoute(const httplib::Request& req, httplib::Response& res);
  void handleControl(const Listener& self, const httplib::Request& req, httplib::Response& res);
  FaultMode faultFor(const std::string& listener, const std::string& path) const;
  bool waitFor(int ms);                        // false when stop() cut the wait short
  bool waitWhileStalled(uint64_t generation);  // until the faults change; false when stop() ended it
  Listener* find(const std::string& name) const;
  void log(const Listener& listener, const httplib::Request& req);
  void installBuiltIns();

  ServiceOptions options_;
  std::unique_ptr<Catalogue> catalogue_;
  std::unique_ptr<MediaStore> media_;
  std::vector<std::unique_ptr<Listener>> listeners_;
  std::map<Role, std::vector<Route>> routes_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t generation_ = 0;  // bumps on every fault change and on stop
  bool stopping_ = false;
  std::map<std::string, std::map<std::string, FaultMode>> faults_;
  std::map<std::string, CannedAnswer> answers_;
  std::map<std::string, AnswerFilter> filters_;
  std::vector<LoggedRequest> log_;
  std::atomic<uint64_t> hugeBytesSent_{0};
};

}  // namespace sample
