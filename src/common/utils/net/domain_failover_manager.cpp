/*
 * Collects connection failures and, once enough fall close together, moves the application to
 * another API root. reportFailure() starts switchRoots(), which takes a root from the known list
 * or, when none is left, lets _fallback() fetch new lists that _probeNewApiDomains() then tries. A
 * choice reaches the rest of the program only through _applyUrls(), which writes to DomainConfig;
 * _saveCache() and _loadCache() carry the state across runs. The coroutines hold a QPointer to the
 * manager and test it after a wait before they touch a member again, because the manager may be
 * destroyed meanwhile.
 */
#include "common/utils/net/domain_failover_manager.h"

#include "common/services/storage_service.h"
#include "common/utils/tools/aes_utils.h"
#include "common/values/domain_config.h"
#include "data/entities/wire/json_reader.h"
#include "data/entities/wire/json_writer.h"
#include "data/net/http_client.h"
#include "platform/clock.h"
#include "platform/logger.h"

#include <stdexcept>

namespace {

// Turns null by itself when the manager is destroyed, so find() then answers null rather than a
// stale pointer.
QPointer<DomainFailoverManager> g_instance;

// Local time without a zone, with three more digits when a stored time had
// microseconds (our own clock counts milliseconds only).
QString isoText(const QDateTime& time, int micros) {
  // A time ending in 01.250 with 7 microseconds becomes 01.250007; the padding to three digits is
  // what lets parseStoredTime() split it again.
  QString text = time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
  if (micros > 0) text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
  return text;
}

struct StoredTime {
  QDateTime time;
  int micros = 0;  // below the millisecond
};

// "…ss.zzz" or "…ss.zzzuuu"; other ISO forms are read as QDateTime reads them.
std::optional<StoredTime> parseStoredTime(const QString& text) {
  const qsizetype point = text.lastIndexOf(QLatin1Char('.'));
  // Six digits after the point mean microseconds: from 01.250007 the first three stay in the time
  // as 250 and the last three are read as 7.
  const bool withMicros = point > 0 && text.size() - point - 1 == 6;
  StoredTime stored;
  stored.time = QDateTime::fromString(withMicros ? text.left(point + 4) : text, Qt::ISODateWithMs);
  if (!stored.time.isValid()) return std::nullopt;
  if (withMicros) {
    bool ok = false;
    stored.micros = text.mid(point + 4).toInt(&ok);
    // toInt() accepts a minus sign, so a tail such as "-12" has to be refused separately.
    if (!ok || stored.micros < 0) return std::nullopt;
  }
  return stored;
}

QString withSlash(const QString& root) { return root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'); }

// A list of texts, or none when the value is not an array of strings only.
std::optional<QStringList> textsOf(const wire::Json& value) {
  if (!value.is_array()) return std::nullopt;
  QStringList texts;
  for (const wire::Json& element : value) {
    if (!element.is_string()) return std::nullopt;
    texts << QString::fromStdString(element.get_ref<const std::string&>());
  }
  return texts;
}

const wire::Json* member(const wire::Json& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// An empty text names no root at all: keeping the old one leaves something to apply.
std::optional<QString> nonEmptyText(const wire::Json& object, const char* key) {
  const wire::Json* value = member(object, key);
  if (!value || !value->is_string() || value->get_ref<const std::string&>().empty()) return std::nullopt;
  return QString::fromStdString(value->get_ref<const std::string&>());
}

// A broken backup answer ends the attempt; the report logs it.
[[noreturn]] void rejectAnswer(const QString& root, const QString& why) {
  throw std::runtime_error(("backup answer of " + root + " " + why).toStdString());
}

}  // namespace

DomainFailoverManager::DomainFailoverManager(const LaunchOptions& builtIn, QObject* parent)
    : QObject(parent),
      builtInApi_(builtIn.apiRoots),
      api_(builtIn.apiRoots),
      cdn_(builtIn.staticRoot),
      domain_(builtIn.webRoot),
      backApi_(builtIn.backupRoots.isEmpty() ? builtIn.apiRoots : builtIn.backupRoots),
      probeUrl_(builtIn.probeUrl) {}

DomainFailoverManager::~DomainFailoverManager() = default;

DomainFailoverManager& DomainFailoverManager::to() {
  Q_ASSERT_X(g_instance, "DomainFailoverManager::to", "init has not run");
  return *g_instance;
}

DomainFailoverManager* DomainFailoverManager::find() { return g_instance.data(); }

QCoro::Task<DomainFailoverManager*> DomainFailoverManager::init(StorageService* storage) {
  storage_ = storage;
  // The stored state has to be read before the roots are applied, or the run would start on the
  // built-in ones. Nothing here waits, so the manager is registered by the time the call returns.
  _loadCache();
  _applyUrls();
  g_instance = this;
  co_return this;
}

QCoro::Task<> DomainFailoverManager::reportFailure() {
  // Failures that arrive during a switch are dropped, not counted towards the next one.
  if (busy_) co_return;
  const qint64 failedAt = platform::Clock::nowMs();
  failureTimes_.append(failedAt);
  // The window includes its edge: failures at 0, 20,000 and 50,000 ms start a switch, but with the
  // last one at 50,001 the first drops out and only two remain.
  failureTimes_.removeIf([failedAt](qint64 at) { return failedAt - at > kFailureWindowMs; });
  if (failureTimes_.size() < kFailureThreshold) co_return;

  // Cleared before the switch, so another one needs a full set of new failures.
  failureTimes_.clear();
  busy_ = true;
  const QPointer<DomainFailoverManager> self(this);
  try {
    co_await switchRoots(failedAt);
  } catch (const std::exception& error) {
    // Nothing awaits the report, so the error ends here.
    logger().error(QStringLiteral("domain switch failed: ") + QString::fromUtf8(error.what()));
  }
  if (self) busy_ = false;
}

QCoro::Task<> DomainFailoverManager::switchRoots(qint64 failedAtMs) {
  const QPointer<DomainFailoverManager> self(this);
  try {
    co_await probeClient().head(probeUrl_);
  } catch (const HttpFailure& failure) {
    // Only a connection-type failure means that the device is offline; an
    // outside site that answers with an error still proves the network works.
    if (failure.isConnectionFailure()) co_return;
  }
  if (!self) co_return;

  // The mark is set after the probe and so lies later than failedAtMs. With a probe of 800 ms
  // diedWithin() gets a difference of about -800, which is below the window, and the loop passes
  // over this root.
  if (index_ >= 0 && index_ < api_.size()) markDead(api_[index_]);
  // Looks only from the current position to the end of the list. With three roots and index 1,
  // root 2 is the one candidate left, and root 0 is not considered.
  for (int i = std::max(index_, 0); i < api_.size(); ++i) {
    if (!diedWithin(api_[i], kDeadApiRootMs, failedAtMs)) {
      index_ = i;
      _applyUrls();
      co_await _saveCache();
      co_return;
    }
  }

  // Steps on cyclically, from index 2 of three roots to 0, so that requests use another root while
  // the backup roots are asked. This path saves nothing until a new root has answered.
  if (!api_.isEmpty()) index_ = (index_ + 1) % api_.size();
  _applyUrls();
  co_await _fallback();
}

QCoro::Task<> DomainFailoverManager::_fallback() {
  const QPointer<DomainFailoverManager> self(this);
  std::optional<wire::Json> answer;
  QString answeredBy;
  // The loop suspends at each request, so it walks a copy instead of the member.
  const QStringList roots = backApi_;
  for (const QString& root : roots) {
    // Dead marks are shared by API and backup roots: one that serves as both and has just failed
    // as an API root is skipped here too. The clock is read anew for each root, since the requests
    // before it take time.
    if (diedWithin(root, kDeadBackupRootMs, platform::Clock::nowMs())) continue;
    HttpRequest request = backupClient().request("GET", QStringLiteral("portal/backupDomains"));
    request.baseUrl = root;
    std::optional<HttpResponse> response;
    try {
      response = co_await backupClient().send(std::move(request));
    } catch (const HttpFailure& failure) {
      if (!self) co_return;
      if (failure.isConnectionFailure()) markDead(root);
      continue;
    }
    if (!self) co_return;
    // Another status, or a body that is not text, moves on to the next root without marking this
    // one dead. Once a root delivers a non-empty text, that answer decides: a broken one throws,
    // and reportFailure() logs it.
    if (response->status != 200 || !response->body.is_string()) continue;
    const std::string& cipher = response->body.get_ref<const std::string&>();
    if (cipher.empty()) continue;

    const Result<QString> plain = AesUtils::decrypt(QString::fromStdString(cipher));
    if (!plain) rejectAnswer(root, QStringLiteral("does not decrypt: ") + plain.error());
    const std::string text = plain.value().toStdString();
    auto parsed = wire::parse(text);
    if (!parsed || !parsed->is_object()) rejectAnswer(root, QStringLiteral("is not a JSON object"));
    answer = std::move(parsed).value();
    answeredBy = root;
    break;
  }
  if (!answer) co_return;

  // Read every key first, so that a malformed answer changes nothing.
  std::optional<QStringList> api;
  std::optional<QStringList> backApi;
  // A missing key, or a value that is not an array, keeps the current list; an array with one
  // element that is not text rejects the whole answer.
  if (const wire::Json* value = member(*answer, "api"); value && value->is_array()) {
    api = textsOf(*value);
    if (!api) rejectAnswer(answeredBy, QStringLiteral("lists an API root that is not text"));
  }
  if (const wire::Json* value = member(*answer, "backApi"); value && value->is_array()) {
    backApi = textsOf(*value);
    if (!backApi) rejectAnswer(answeredBy, QStringLiteral("lists a backup root that is not text"));
  }
  // An empty list names no root at all, as an empty text does.
  if (api && !api->isEmpty()) api_ = *api;
  if (const auto cdn = nonEmptyText(*answer, "cdn")) cdn_ = *cdn;
  if (const auto domain = nonEmptyText(*answer, "domain")) domain_ = *domain;
  if (backApi && !backApi->isEmpty()) backApi_ = *backApi;

  // The new values are only held in the members so far; DomainConfig keeps the old ones until
  // _applyUrls() runs again.
  co_await _probeNewApiDomains();
}

// Tries the roots in list order and settles on the first that answers. If none does, the roots
// applied before stay in use.
QCoro::Task<> DomainFailoverManager::_probeNewApiDomains() {
  const QPointer<DomainFailoverManager> self(this);
  for (int i = 0; i < api_.size(); ++i) {
    const QString root = api_[i];
    if (diedWithin(root, kDeadApiRootMs, platform::Clock::nowMs())) continue;
    try {
      co_await probeClient().get(root);
    } catch (const HttpFailure& failure) {
      if (!self) co_return;
      if (failure.isConnectionFailure()) markDead(root);
      // A root that answers with an error is passed over but not marked dead.
      continue;
    }
    if (!self) co_return;
    // Both maps are cleared together, since the microseconds mean nothing without their dead time.
    dead_.remove(root);
    deadMicros_.remove(root);
    index_ = i;
    // Applied before saving, so that requests move to the new root without waiting for the store,
    // and any correction of index_ is saved too.
    _applyUrls();
    co_await _saveCache();
    co_return;
  }
}

void DomainFailoverManager::_applyUrls() {
  // The three roots are applied together or not at all, so DomainConfig never gets an empty one
  // from here.
  if (api_.isEmpty() || cdn_.isEmpty() || domain_.isEmpty()) return;
  // The list may have become shorter since the index was chosen: index 4 with three roots falls
  // back to 0.
  if (index_ < 0 || index_ >= api_.size()) index_ = 0;
  const QString& apiRoot = api_[index_];
  qInfo().noquote() << QStringLiteral("api更换域名:") + apiRoot;
  DomainConfig::resetDomains(apiRoot, withSlash(domain_), withSlash(cdn_));
}

void DomainFailoverManager::_loadCache() {
  if (!storage_) return;
  const QString stored = storage_->getString(QString::fromLatin1(StorageKeys::kDomainFailoverCache));
  if (stored.isEmpty()) return;
  const Result<QString> plain = AesUtils::decrypt(stored);
  if (!plain) {
    logger().error(QStringLiteral("stored domain state does not decrypt: ") + plain.error());
    return;
  }
  const std::string text = plain.value().toStdString();
  const auto parsed = wire::parse(text);
  if (!parsed || !parsed->is_object()) {
    logger().error(QStringLiteral("stored domain state is not a JSON object"));
    return;
  }
  const wire::Json& state = *parsed;

  // Field by field: a malformed one ends the load and keeps what was taken.
  if (const wire::Json* value = member(state, "api"); value && value->is_array()) {
    const std::optional<QStringList> api = textsOf(*value);
    if (!api) return;
    api_ = *api;
    const wire::Json* index = member(state, "index");
    const qint64 stored = index && index->is_number_integer() ? index->get<qint64>() : 0;
    // The index belongs to the stored list, so it is checked before built-in roots are appended: 3
    // with three stored roots gives 0, even if the list grows afterwards.
    index_ = stored >= 0 && stored < api_.size() ? static_cast<int>(stored) : 0;
    // The built-in roots stay reachable whatever was stored, and the list is never empty.
    for (const QString& root : builtInApi_) {
      if (!api_.contains(root)) api_ << root;
    }
  }
  // An empty root could never be applied: the built-in one stays.
  if (const auto cdn = nonEmptyText(state, "cdn")) cdn_ = *cdn;
  if (const auto domain = nonEmptyText(state, "domain")) domain_ = *domain;
  if (const wire::Json* value = member(state, "backApi"); value && value->is_array()) {
    const std::optional<QStringList> backApi = textsOf(*value);
    if (!backApi) return;
    backApi_ = *backApi;
  }
  if (const wire::Json* value = member(state, "dead"); value && value->is_object()) {
    // Filled aside and assigned only at the end, so one malformed entry leaves the current marks
    // untouched.
    QMap<QString, QDateTime> dead;
    QMap<QString, int> micros;
    for (const auto& [root, when] : value->items()) {
      if (!when.is_string()) return;
      const auto stored = parseStoredTime(QString::fromStdString(when.get_ref<const std::string&>()));
      if (!stored) return;
      dead.insert(QString::fromStdString(root), stored->time);
      if (stored->micros > 0) micros.insert(QString::fromStdString(root), stored->micros);
    }
    dead_ = dead;
    deadMicros_ = micros;
  }
}

// The keys must match those that _loadCache() reads. The whole state is turned into text before
// the wait, and no member is used after it.
QCoro::Task<> DomainFailoverManager::_saveCache() {
  if (!storage_) co_return;
  wire::Json dead = wire::Json::object();
  for (auto it = dead_.cbegin(); it != dead_.cend(); ++it)
    dead[it.key().toStdString()] = isoText(it.value(), deadMicros_.value(it.key())).toStdString();
  wire::Json state = wire::Json::object();
  auto texts = [](const QStringList& list) {
    wire::Json array = wire::Json::array();
    for (const QString& text : list) array.push_back(text.toStdString());
    return array;
  };
  state["api"] = texts(api_);
  state["cdn"] = cdn_.toStdString();
  state["domain"] = domain_.toStdString();
  state["backApi"] = texts(backApi_);
  state["index"] = index_;
  state["dead"] = std::move(dead);
  const QString sealed = AesUtils::encrypt(QString::fromStdString(wire::dump(state)));
  co_await storage_->setString(QString::fromLatin1(StorageKeys::kDomainFailoverCache), sealed);
}

bool DomainFailoverManager::diedWithin(const QString& root, qint64 windowMs, qint64 nowMs) const {
  const auto it = dead_.constFind(root);
  // A root never marked is not dead. With a window of 180,000 ms, a root marked at 0 is still dead
  // at 179,999 and free again at 180,000.
  return it != dead_.cend() && nowMs - it->toMSecsSinceEpoch() < windowMs;
}

void DomainFailoverManager::markDead(const QString& root) {
  dead_.insert(root, platform::Clock::now());
  // The new time has no stored microseconds; digits left from an earlier mark would be appended to
  // it on saving.
  deadMicros_.remove(root);
}

// Made on first use and owned by the manager. No interceptors are added to it, so a failed probe
// does not come back through them as another reported failure.
HttpClient& DomainFailoverManager::probeClient() {
  if (!probeClient_) {
    HttpClientOptions options;
    options.connectTimeout = std::chrono::milliseconds(kProbeTimeoutMs);
    options.receiveTimeout = std::chrono::milliseconds(kProbeTimeoutMs);
    // Any status below 500 is accepted, so a root that answers its bare address with 404 still
    // counts as reachable.
    options.validateStatus = [](int status) { return status < 500; };
    probeClient_ = new HttpClient(std::move(options), this);
  }
  return *probeClient_;
}

HttpClient& DomainFailoverManager::backupClient() {
  if (!backupClient_) {
    HttpClientOptions options;
    options.connectTimeout = std::chrono::milliseconds(kBackupTimeoutMs);
    options.receiveTimeout = std::chrono::milliseconds(kBackupTimeoutMs);
    // The answer is encrypted text, not JSON, and _fallback() expects the body as a string.
    options.responseType = ResponseType::plain;
    backupClient_ = new HttpClient(std::move(options), this);
  }
  return *backupClient_;
}
