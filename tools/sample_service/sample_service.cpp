/*
 * Runs several local HTTP servers that share one set of route tables and can be told to misbehave.
 * The constructor prepares listeners and routes, start() binds the ports, and dispatch() takes a
 * request past the control paths, the log, the fault in force and canned answers to its handler
 * and filter. One mutex guards the faults, answers, filters, log and stop flag; generation_ and
 * the condition variable wake waiting handlers when faults change or the service stops. The
 * listener list and route tables are read without that mutex, so routes must be added before
 * start().
 */
#include "sample_service.h"

#include "catalogue.h"
#include "cut_body.h"
#include "fault_server.h"
#include "media.h"
#include "routes.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

namespace sample {
namespace {

int64_t wallMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Carries the drip pause from dispatch() to postRoute(), which run on the same worker thread for
// one request; -1 means no drip. Workers serve many requests, so dispatch() clears it first.
thread_local int t_dripMs = -1;

// Reads the undecoded target, so the log and redirects keep the client's own escapes: "/a?x=%20"
// gives "x=%20". No question mark gives an empty string.
std::string rawQuery(const httplib::Request& req) {
  const auto q = req.target.find('?');
  return q == std::string::npos ? std::string() : req.target.substr(q + 1);
}

// A valid envelope of `size` bytes whose data is one long text, made piece by
// piece as it is sent: the service never holds it whole.
void sendHugeEnvelope(httplib::Response& res, size_t size, bool announced, std::atomic<uint64_t>& counted) {
  // These are static because piece uses them while the answer is being sent, after this function
  // has returned.
  static const std::string kHead = R"({"code":200,"message":"success","data":")";
  static const std::string kTail = R"("})";
  static const std::string kFiller(64 * 1024, 'a');
  // Head and tail must both fit, so a size of 0 still gives a valid envelope with an empty text.
  size = std::max(size, kHead.size() + kTail.size());
  // Works from the offset alone, so any slice can be made without the ones before it. It stops at
  // length bytes or at the end of the envelope, whichever comes first.
  auto piece = [size](size_t offset, size_t length, std::string& out) {
    out.clear();
    while (out.size() < length && offset < size) {
      if (offset < kHead.size()) {
        out.push_back(kHead[offset]);
      } else if (offset >= size - kTail.size()) {
        out.push_back(kTail[offset - (size - kTail.size())]);
      } else {
        // Bounded by the room left in this piece, the filler left before the tail, and one block.
        // In a 1 MiB answer the first 65536-byte piece takes the 40 bytes of the head, then 65496
        // of filler.
        const size_t n = std::min({length - out.size(), size - kTail.size() - offset, kFiller.size()});
        out.append(kFiller, 0, n);
        offset += n;
        continue;
      }
      ++offset;
    }
  };
  const char* type = "application/json; charset=utf-8";
  if (announced) {
    // The size is known, so the client gets a Content-Length. The library calls again with a new
    // offset until all bytes are out, and each call makes at most 64 KiB.
    res.set_content_provider(size, type, [piece, &counted](size_t offset, size_t length, httplib::DataSink& sink) {
      std::string out;
      piece(offset, std::min<size_t>(length, kFiller.size()), out);
      counted += out.size();
      return sink.write(out.data(), out.size());
    });
  } else {
    // The position sits behind a shared pointer because the lambda cannot change a plain captured
    // copy, and copies of the provider must go on from the same place.
    auto sent = std::make_shared<size_t>(0);
    res.set_chunked_content_provider(type, [piece, size, sent, &counted](size_t, httplib::DataSink& sink) {
      if (*sent >= size) {
        sink.done();
        return true;
      }
      std::string out;
      piece(*sent, kFiller.size(), out);
      *sent += out.size();
      counted += out.size();
      return sink.write(out.data(), out.size());
    });
  }
}

const char* const kLoggedHeaders[] = {"token", "device", "encType", "Range", "User-Agent", "If-None-Match"};
constexpr const char* kControlPrefix = "/__control";

// "*" in a pattern stands for one non-empty path segment; the rest must be equal.
bool pathMatches(std::string_view pattern, std::string_view path) {
  while (!pattern.empty() && !path.empty()) {
    if (pattern.front() == '*') {
      // In the last segment find() returns npos, and min() turns that into the rest of the path.
      const size_t segment = std::min(path.find('/'), path.size());
      if (segment == 0) return false;
      pattern.remove_prefix(1);
      path.remove_prefix(segment);
    } else if (pattern.front() == path.front()) {
      pattern.remove_prefix(1);
      path.remove_prefix(1);
    } else {
      return false;
    }
  }
  return pattern.empty() && path.empty();
}

}  // namespace

// An unknown name gives nullopt rather than Ok, which lets handleControl() answer 400 instead of
// quietly clearing a fault.
std::optional<FaultKind> faultKindFromName(const std::string& name) {
  static const std::map<std::string, FaultKind> kinds = {{"ok", FaultKind::Ok},
                                                         {"refuse", FaultKind::Refuse},
                                                         {"blackhole", FaultKind::Blackhole},
                                                         {"stall", FaultKind::Stall},
                                                         {"delay", FaultKind::Delay},
                                                         {"drip", FaultKind::Drip},
                                                         {"status", FaultKind::Status},
                                                         {"reset", FaultKind::Reset},
                                                         {"cut", FaultKind::Cut},
                                                         {"redirect", FaultKind::Redirect},
                                                         {"huge", FaultKind::Huge},
                                                         {"hugeChunked", FaultKind::HugeChunked},
                                                         {"hold", FaultKind::Hold}};
  const auto it = kinds.find(name);
  if (it == kinds.end()) return std::nullopt;
  return it->second;
}

// The reverse of faultKindFromName(); a new kind needs an entry in both.
std::string faultKindName(FaultKind kind) {
  switch (kind) {
    case FaultKind::Ok:
      return "ok";
    case FaultKind::Refuse:
      return "refuse";
    case FaultKind::Blackhole:
      return "blackhole";
    case FaultKind::Stall:
      return "stall";
    case FaultKind::Delay:
      return "delay";
    case FaultKind::Drip:
      return "drip";
    case FaultKind::Status:
      return "status";
    case FaultKind::Reset:
      return "reset";
    case FaultKind::Cut:
      return "cut";
    case FaultKind::Hold:
      return "hold";
    case FaultKind::Redirect:
      return "redirect";
    case FaultKind::Huge:
      return "huge";
    case FaultKind::HugeChunked:
      return "hugeChunked";
  }
  return "ok";
}

// Fixed ports are bound exactly as given, so start() fails when one of them is taken.
ServiceOptions ServiceOptions::defaultPorts() {
  ServiceOptions o;
  o.apiPorts = {18081, 18082, 18083};
  o.backupPorts = {18091, 18092};
  o.staticPort = 18071;
  o.webPort = 18072;
  o.probePort = 18099;
  return o;
}

// Gives "" both for a header that was absent and for one sent empty; hasHeader() tells them apart.
// Names must be spelled as in kLoggedHeaders, since the map is case-sensitive.
std::string LoggedRequest::header(const std::string& name) const {
  const auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

bool LoggedRequest::hasHeader(const std::string& name) const { return headers.count(name) != 0; }

// One port of the service with its server, thread and connection state. Route handlers keep its
// address, so it lives behind a unique_ptr and does not move when the list grows.
struct SampleService::Listener {
  std::string name;
  Role role;
  // When this starts as 0, the first successful bind writes the picked port here, so a restart
  // after a refuse fault returns to the same number.
  int port = 0;
  // Null means not serving. startListener() and stopListener() test it, so repeating either call
  // does nothing.
  std::unique_ptr<FaultServer> server;
  std::thread thread;
  BlackholeListener blackhole;
  // Holds only faults that act on the port itself; those that act on requests are kept in faults_.
  FaultKind connectState = FaultKind::Ok;
};

namespace {
// The option wins over the environment variable; with neither, the result is empty.
std::string mediaCacheOf(const ServiceOptions& options) {
  if (!options.mediaCache.empty()) return options.mediaCache;
  const char* named = std::getenv("ORVELLE_SAMPLE_MEDIA");
  return named ? std::string(named) : std::string();
}
}  // namespace

// Opens no port. options_ is declared before media_ and so is ready when the media store's
// arguments read it.
SampleService::SampleService(ServiceOptions options)
    : options_(std::move(options)),
      catalogue_(std::make_unique<Catalogue>()),
      media_(std::make_unique<MediaStore>(options_.speech, mediaCacheOf(options_))) {
  auto add = [this](std::string name, Role role, int port) {
    auto l = std::make_unique<Listener>();
    l->name = std::move(name);
    l->role = role;
    l->port = port;
    listeners_.push_back(std::move(l));
  };
  for (size_t i = 0; i < options_.apiPorts.size(); ++i) add("api" + std::to_string(i), Role::Api, options_.apiPorts[i]);
  for (size_t i = 0; i < options_.backupPorts.size(); ++i)
    add("backup" + std::to_string(i), Role::Backup, options_.backupPorts[i]);
  add("static", Role::Static, options_.staticPort);
  add("web", Role::Web, options_.webPort);
  add("probe", Role::Probe, options_.probePort);
  installBuiltIns();
}

// The server threads and handlers use this object, so they must be finished before its members go.
SampleService::~SampleService() { stop(); }

void SampleService::installBuiltIns() {
  const Handler noContent = [](const httplib::Request&, httplib::Response& res) { res.status = 204; };
  // These come first in each role's table, so "GET /" answers 204 even if a family later registers
  // the same path.
  for (Role role : {Role::Api, Role::Backup, Role::Static, Role::Web, Role::Probe})
    addRoute(role, "GET", "/", noContent);
  installAllRoutes(*this);
}

bool SampleService::start(std::string* error) {
  {
    // Clears the flag left by an earlier stop(); otherwise each delayed or held request would be
    // cut off at once.
    std::lock_guard lock(mutex_);
    stopping_ = false;
  }
  for (auto& l : listeners_) {
    if (!startListener(*l, error)) {
      // Starting is all or nothing: if the third listener fails, the first two are shut down
      // again.
      stop();
      return false;
    }
  }
  return true;
}

void SampleService::stop() {
  {
    // The flag and the wake-up must come before the joins below. A stalled handler waits without a
    // time limit, and stopListener() would wait for it forever.
    std::lock_guard lock(mutex_);
    stopping_ = true;
    ++generation_;
  }
  changed_.notify_all();
  for (auto& l : listeners_) {
    stopListener(*l);
    l->blackhole.close();
    // Connection faults end here while faults_ is kept, so a later start() opens all ports again
    // with the request faults still in force.
    l->connectState = FaultKind::Ok;
  }
}

bool SampleService::startListener(Listener& l, std::string* error) {
  if (l.server) return true;
  l.server = std::make_unique<FaultServer>();
  // Stalled and delayed handlers each hold a worker; keep plenty.
  l.server->new_task_queue = [] { return new httplib::ThreadPool(16); };
  l.server->set_keep_alive_timeout(5);
  l.server->set_read_timeout(10);
  l.server->set_write_timeout(10);
  installRoutes(l);
  if (l.port == 0) {
    l.port = l.server->bind_to_any_port(options_.host);
    if (l.port <= 0) {
      if (error) *error = "cannot bind a free port for " + l.name;
      // Without this the listener would look started to the test at the top of this function.
      l.server.reset();
      return false;
    }
  } else if (!l.server->bind_to_port(options_.host, l.port)) {
    if (error) *error = "cannot listen on " + options_.host + ":" + std::to_string(l.port) + " for " + l.name;
    l.server.reset();
    return false;
  }
  FaultServer* server = l.server.get();
  // The thread gets a plain pointer; stopListener() keeps the server alive until the thread has
  // been joined.
  l.thread = std::thread([server] { server->listen_after_bind(); });
  // stop() does nothing to a server that is not running yet, so never hand out
  // a listener before its accept loop runs.
  while (!server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

// The thread runs inside the server, so it is joined before the server is freed. Do not call this
// from one of the listener's own handlers: the join waits for the workers, and that handler is one
// of them.
void SampleService::stopListener(Listener& l) {
  if (!l.server) return;
  l.server->stopServing();
  if (l.thread.joinable()) l.thread.join();
  l.server.reset();
}

// Each start makes a new server, so these handlers are set again each time; the route tables
// themselves outlast a restart.
void SampleService::installRoutes(Listener& l) {
  FaultServer& s = *l.server;
  Listener* self = &l;
  s.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) { postRoute(req, res); });
  // One catch-all per method: our own table picks the handler, and paths
  // without a route still get logged, faulted and canned. Every request goes
  // through dispatch(), which runs after the body was read.
  const httplib::Server::Handler any = [this, self](const httplib::Request& req, httplib::Response& res) {
    // The pointer leads into routes_, which is why the tables must not grow while requests are
    // served. No match becomes an empty handler, which dispatch() can still log and fault before
    // the 404.
    const Handler* handler = routeFor(self->role, req);
    dispatch(*self, req, res, handler ? *handler : Handler());
  };
  s.Get(".*", any);
  s.Post(".*", any);
  s.Put(".*", any);
  s.Delete(".*", any);
}

void SampleService::addRoute(Role role, const std::string& method, const std::string& pattern, Handler handler) {
  routes_[role].push_back({method, pattern, std::move(handler)});
}

// The first match in order of registration wins, so a second route with the same method and
// pattern is never reached.
const SampleService::Handler* SampleService::routeFor(Role role, const httplib::Request& req) const {
  const auto it = routes_.find(role);
  if (it == routes_.end()) return nullptr;
  for (const Route& r : it->second) {
    if (r.method != req.method) continue;
    if (pathMatches(r.pattern, req.path)) return &r.handler;
  }
  return nullptr;
}

void SampleService::onApi(const std::string& method, const std::string& path, Handler handler) {
  addRoute(Role::Api, method, path, std::move(handler));
}
void SampleService::onBackup(const std::string& method, const std::string& path, Handler handler) {
  addRoute(Role::Backup, method, path, std::move(handler));
}
void SampleService::onStatic(const std::string& method, const std::string& pattern, Handler handler) {
  addRoute(Role::Static, method, pattern, std::move(handler));
}
void SampleService::onWeb(const std::string& method, const std::string& pattern, Handler handler) {
  addRoute(Role::Web, method, pattern, std::move(handler));
}

std::vector<std::string> SampleService::listeners() const {
  std::vector<std::string> names;
  for (const auto& l : listeners_) names.push_back(l->name);
  return names;
}

SampleService::Listener* SampleService::find(const std::string& name) const {
  for (const auto& l : listeners_)
    if (l->name == name) return l.get();
  return nullptr;
}

// An unknown name gives -1. A listener set up with port 0 reports 0 until it has been bound, so
// read ports and roots after start().
int SampleService::port(const std::string& listener) const {
  const Listener* l = find(listener);
  return l ? l->port : -1;
}

std::string SampleService::root(const std::string& listener) const {
  return "http://" + options_.host + ":" + std::to_string(port(listener)) + "/";
}

std::vector<std::string> SampleService::apiRoots() const {
  std::vector<std::string> roots;
  for (const auto& l : listeners_)
    if (l->role == Role::Api) roots.push_back(root(l->name));
  return roots;
}

std::vector<std::string> SampleService::backupRoots() const {
  std::vector<std::string> roots;
  for (const auto& l : listeners_)
    if (l->role == Role::Backup) roots.push_back(root(l->name));
  return roots;
}

void SampleService::setFault(const std::string& listener, const std::string& path, FaultMode mode) {
  Listener* l = find(listener);
  if (!l) return;
  {
    // The lock covers only the tables. Changing the port happens after it is released, because
    // that may join a server whose handlers need this mutex to finish.
    std::lock_guard lock(mutex_);
    // A connect-level mode is not stored here, whatever path came with it. Ok removes just the
    // entry it names, so clearing the whole-listener fault leaves those of single paths.
    if (mode.connectLevel() || path.empty()) {
      if (mode.kind == FaultKind::Ok)
        faults_[listener].erase("");
      else if (!mode.connectLevel())
        faults_[listener][""] = mode;
    } else if (mode.kind == FaultKind::Ok) {
      faults_[listener].erase(path);
    } else {
      faults_[listener][path] = mode;
    }
    // This ends stalls and holds on every listener, even when the change concerns another path.
    ++generation_;
  }
  changed_.notify_all();
  // Only a connect-level mode, or Ok for the whole listener, touches the port. Setting a delay
  // with an empty path leaves a refused port refused.
  if (mode.connectLevel() || (path.empty() && mode.kind == FaultKind::Ok)) {
    l->connectState = mode.connectLevel() ? mode.kind : FaultKind::Ok;
    applyConnectFault(*l);
  }
}

void SampleService::applyConnectFault(Listener& l) {
  switch (l.connectState) {
    case FaultKind::Refuse:
      // With no server bound to the port, the system itself refuses connections.
      stopListener(l);
      l.blackhole.close();
      break;
    case FaultKind::Blackhole:
      // The server has to leave the port before the blackhole can take it.
      stopListener(l);
      l.blackhole.open(options_.host, l.port);
      break;
    default:
      // The same handover in reverse: the blackhole gives up the port, then a server binds it.
      l.blackhole.close();
      startListener(l, nullptr);
      break;
  }
}

void SampleService::setApiFault(const std::string& path, FaultMode mode) {
  for (const auto& l : listeners_)
    if (l->role == Role::Api) setFault(l->name, path, mode);
}

void SampleService::clearFaults() {
  {
    std::lock_guard lock(mutex_);
    faults_.clear();
    ++generation_;
  }
  changed_.notify_all();
  for (auto& l : listeners_) {
    // Listeners that are serving are left alone, so their open connections survive.
    if (l->connectState != FaultKind::Ok) {
      l->connectState = FaultKind::Ok;
      applyConnectFault(*l);
    }
  }
}

// A fault for the exact path beats the one for the whole listener: with a delay on "" and a status
// on "/a", "/a" gets the status and "/b" the delay.
FaultMode SampleService::faultFor(const std::string& listener, const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto it = faults_.find(listener);
  if (it == faults_.end()) return {};
  const auto exact = it->second.find(path);
  if (exact != it->second.end()) return exact->second;
  const auto whole = it->second.find("");
  return whole == it->second.end() ? FaultMode{} : whole->second;
}

bool SampleService::waitFor(int ms) {
  std::unique_lock lock(mutex_);
  // The end is fixed once, and only stopping cuts the wait short. A 500 ms delay still takes 500
  // ms if a fault change wakes it after 200.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  return !changed_.wait_until(lock, until, [&] { return stopping_; });
}

// The caller reads generation before it waits. A change made in between already shows as a
// different number, so it is not missed.
bool SampleService::waitWhileStalled(uint64_t generation) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stopping_ || generation_ != generation; });
  return !stopping_;
}

void SampleService::setAnswer(const std::string& path, CannedAnswer answer) {
  std::lock_guard lock(mutex_);
  answers_[path] = std::move(answer);
}

void SampleService::clearAnswer(const std::string& path) {
  std::lock_guard lock(mutex_);
  answers_.erase(path);
}

void SampleService::setFilter(const std::string& path, AnswerFilter filter) {
  std::lock_guard lock(mutex_);
  filters_[path] = std::move(filter);
}

void SampleService::clearFilter(const std::string& path) {
  std::lock_guard lock(mutex_);
  filters_.erase(path);
}

void SampleService::clearAnswers() {
  std::lock_guard lock(mutex_);
  answers_.clear();
  filters_.clear();
}

void SampleService::warmUpMedia(bool everyCover) {
  // Books and cover names are copied out so that the slow making of media starts after with() has
  // returned.
  std::vector<Book> featured;
  std::vector<std::string> covers;
  catalogue_->with([&](CatalogueData& d) {
    for (const Book& b : d.books) {
      if (b.featured || b.madeAhead) featured.push_back(b);
      if (everyCover && !b.featured) covers.push_back(b.cover());
    }
  });
  for (const std::string& cover : covers) media_->picture(cover);
  for (const Book& b : featured) {
    media_->picture(b.cover());
    for (const Chapter& c : b.chapters) {
      {
        // Stopping is checked before each chapter, so a chapter already begun is finished first.
        // The lock is dropped before the work, or requests would wait for it.
        std::lock_guard lock(mutex_);
        if (stopping_) return;
      }
      media_->chapterFiles(b, c);
    }
  }
}

// Returns a copy, so the caller can go through it while new requests are logged.
std::vector<LoggedRequest> SampleService::requests() const {
  std::lock_guard lock(mutex_);
  return log_;
}

std::vector<LoggedRequest> SampleService::requestsTo(const std::string& path) const {
  std::vector<LoggedRequest> out;
  std::lock_guard lock(mutex_);
  for (const auto& r : log_)
    if (r.path == path) out.push_back(r);
  return out;
}

void SampleService::clearLog() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

void SampleService::log(const Listener& l, const httplib::Request& req) {
  LoggedRequest r;
  r.listener = l.name;
  r.method = req.method;
  r.path = req.path;
  r.query = rawQuery(req);
  for (const char* h : kLoggedHeaders)
    if (req.has_header(h)) r.headers[h] = req.get_header_value(h);
  r.body = req.body;
  r.timeMs = wallMs();
  // Taken only once the record is complete. Entries follow the order in which handlers get here,
  // which can differ slightly from their times.
  std::lock_guard lock(mutex_);
  log_.push_back(std::move(r));
}

// A case that returns has settled the request itself; one that breaks at most adds a wait or a
// drip before the usual answer. Cut goes through default and is applied at the very end.
void SampleService::dispatch(Listener& l, const httplib::Request& req, httplib::Response& res, const Handler& handler) {
  t_dripMs = -1;
  // Control requests skip the log and the faults, so a test can still lift a fault that covers the
  // whole listener.
  if (req.path.rfind(kControlPrefix, 0) == 0) {
    handleControl(l, req, res);
    return;
  }
  log(l, req);

  const FaultMode mode = faultFor(l.name, req.path);
  uint64_t generation;
  {
    std::lock_guard lock(mutex_);
    generation = generation_;
  }
  switch (mode.kind) {
    case FaultKind::Stall:
      // The result is not needed: whether the faults changed or the service stopped, the client
      // gets a reset connection.
      waitWhileStalled(generation);
      FaultServer::resetCurrentConnection();
      return;
    case FaultKind::Hold:
      // Unlike a stall, a held request goes on to its normal answer once any fault changes; only
      // stopping resets it.
      if (!waitWhileStalled(generation)) {
        FaultServer::resetCurrentConnection();
        return;
      }
      break;
    case FaultKind::Reset:
      FaultServer::resetCurrentConnection();
      return;
    case FaultKind::Status:
      res.status = mode.value;
      res.set_content("{}", "application/json; charset=utf-8");
      return;
    case FaultKind::Delay:
      if (!waitFor(mode.value)) {
        FaultServer::resetCurrentConnection();
        return;
      }
      break;
    case FaultKind::Drip:
      // A value of 0 still drips, with 1 ms pauses, since postRoute() takes only a negative number
      // as no drip.
      t_dripMs = std::max(1, mode.value);
      break;
    case FaultKind::Redirect: {
      res.status = 302;
      std::string target = "http://" + options_.host + ":" + std::to_string(mode.value) + req.path;
      const std::string query = rawQuery(req);
      if (!query.empty()) target += "?" + query;
      res.set_header("Location", target);
      return;
    }
    case FaultKind::Huge:
    case FaultKind::HugeChunked:
      // The value counts MiB, so 3 becomes 3145728 bytes; a negative one becomes 0, which is then
      // raised to the smallest envelope.
      sendHugeEnvelope(res, size_t(std::max(0, mode.value)) << 20, mode.kind == FaultKind::Huge, hugeBytesSent_);
      return;
    default:
      break;
  }

  std::optional<CannedAnswer> canned;
  AnswerFilter filter;
  if (l.role == Role::Api) {
    // Answer and filter are copied out, so the handler and the filter run without the lock.
    std::lock_guard lock(mutex_);
    const auto answer = answers_.find(req.path);
    if (answer != answers_.end()) canned = answer->second;
    const auto f = filters_.find(req.path);
    if (f != filters_.end()) filter = f->second;
  }
  // A canned answer comes before the test for a handler, so it also works for a path without a
  // route. It does not pass through the filter.
  if (canned) {
    res.status = canned->status;
    for (const auto& [name, value] : canned->headers) res.set_header(name, value);
    res.set_content(canned->body, canned->contentType);
    return;
  }
  if (!handler) {
    res.status = 404;
    return;
  }
  handler(req, res);
  if (filter) res.body = filter(res.body);
  // Cutting comes after the filter, so the count applies to the body the filter returned.
  if (mode.kind == FaultKind::Cut) cutBodyAfter(res, size_t(std::max(0, mode.value)));
}

void SampleService::postRoute(const httplib::Request&, httplib::Response& res) {
  if (t_dripMs < 0 || res.body.empty()) return;
  const int pause = t_dripMs;
  t_dripMs = -1;
  // The provider runs after this function has returned, so it shares ownership of the body.
  auto body = std::make_shared<std::string>(std::move(res.body));
  res.body.clear();
  const std::string type = res.get_header_value("Content-Type");
  res.set_content_provider(body->size(), type.empty() ? "application/octet-stream" : type,
                           [this, body, pause](size_t offset, size_t length, httplib::DataSink& sink) {
                             // Sends 16 bytes at a time with a pause before all but the first: 40
                             // bytes at 100 ms go out as 16, 16 and 8 in about 200 ms. Returning
                             // false when the service stops breaks off the answer.
                             const size_t n = std::min<size_t>(16, length);
                             if (offset > 0 && !waitFor(pause)) return false;
                             sink.write(body->data() + offset, n);
                             return true;
                           });
}

void SampleService::handleControl(const Listener& self, const httplib::Request& req, httplib::Response& res) {
  using nlohmann::json;
  const std::string what = req.path.substr(std::string(kControlPrefix).size());
  // A request without a body counts as an empty object, so "/reset", "/log" and "/ports" need
  // none.
  json body = json::object();
  if (!req.body.empty()) {
    body = json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
      res.status = 400;
      return;
    }
  }
  if (what == "/fault") {
    // A missing mode means ok, so naming just a listener lifts its whole-listener fault and
    // reopens its port.
    const auto kind = faultKindFromName(body.value("mode", "ok"));
    const std::string listener = body.value("listener", "");
    const FaultMode mode{kind.value_or(FaultKind::Ok), body.value("value", 0)};
    // A listener cannot close itself while it is answering; ask another one.
    if (!kind || !find(listener) || (listener == self.name && mode.connectLevel())) {
      res.status = 400;
      return;
    }
    setFault(listener, body.value("path", ""), mode);
    res.status = 204;
  } else if (what == "/answer") {
    const std::string path = body.value("path", "");
    if (body.value("clear", false)) {
      clearAnswer(path);
    } else {
      setAnswer(path,
                CannedAnswer{body.value("status", 200), body.value("contentType", "application/json; charset=utf-8"),
                             body.value("body", "")});
    }
    res.status = 204;
  } else if (what == "/reset") {
    catalogue_->reset();
    clearAnswers();
    clearLog();
    // This reopens only ports under a connect-level fault, and the listener answering here is not
    // one of them.
    clearFaults();
    res.status = 204;
  } else if (what == "/log") {
    json out = json::array();
    for (const auto& r : requests()) {
      out.push_back({{"listener", r.listener},
                     {"method", r.method},
                     {"path", r.path},
                     {"query", r.query},
                     {"headers", r.headers},
                     {"body", r.body},
                     {"time", r.timeMs}});
    }
    res.set_content(out.dump(), "application/json");
  } else if (what == "/ports") {
    json out = json::object();
    // Lets another process learn which ports were picked when the options asked for 0.
    for (const auto& l : listeners_) out[l->name] = l->port;
    res.set_content(out.dump(), "application/json");
  } else {
    res.status = 404;
  }
}

// The ordered type keeps code, message and data in this order. An empty dataJson gives
// "data":null; anything else must be valid JSON, because parse() throws here.
std::string SampleService::envelope(int code, const std::string& message, const std::string& dataJson) {
  nlohmann::ordered_json e;
  e["code"] = code;
  e["message"] = message;
  e["data"] = dataJson.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json::parse(dataJson);
  return e.dump();
}

}  // namespace sample
