#include "data/net/http_client.h"

#include "build_settings.h"
#include "data/entities/wire/json_reader.h"
#include "data/entities/wire/json_writer.h"
#include "data/net/request_owner.h"
#include "platform/clock.h"
#include "platform/off_thread.h"
#include "platform/text_encoding.h"

#include <QBasicTimer>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimerEvent>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// The one table from the network layer's errors to the transport kinds. Errors
// that come with an HTTP status never get here: the status decides first.
struct ReplyErrorKind {
  QNetworkReply::NetworkError error;
  TransportFailure kind;
};

constexpr ReplyErrorKind kReplyErrorKinds[] = {
    {QNetworkReply::ConnectionRefusedError, TransportFailure::connectionError},
    {QNetworkReply::RemoteHostClosedError, TransportFailure::connectionError},
    {QNetworkReply::HostNotFoundError, TransportFailure::connectionError},
    {QNetworkReply::TimeoutError, TransportFailure::connectionTimeout},
    {QNetworkReply::OperationCanceledError, TransportFailure::cancel},
    {QNetworkReply::SslHandshakeFailedError, TransportFailure::badCertificate},
    {QNetworkReply::TemporaryNetworkFailureError, TransportFailure::connectionError},
    {QNetworkReply::NetworkSessionFailedError, TransportFailure::connectionError},
    {QNetworkReply::BackgroundRequestNotAllowedError, TransportFailure::connectionError},
    {QNetworkReply::UnknownNetworkError, TransportFailure::connectionError},
    {QNetworkReply::ProxyConnectionRefusedError, TransportFailure::connectionError},
    {QNetworkReply::ProxyConnectionClosedError, TransportFailure::connectionError},
    {QNetworkReply::ProxyNotFoundError, TransportFailure::connectionError},
    {QNetworkReply::ProxyTimeoutError, TransportFailure::connectionTimeout},
    {QNetworkReply::ProxyAuthenticationRequiredError, TransportFailure::connectionError},
    {QNetworkReply::UnknownProxyError, TransportFailure::connectionError},
    // A body sent once only whose connection closed before any answer.
    {QNetworkReply::ContentReSendError, TransportFailure::connectionError},
    // Everything else (protocol faults, redirect loops, TLS set-up, unknown
    // content and server errors without a status) is unclassified.
};

// A request body that cannot be read a second time: where the network layer would send
// the request again on a new connection, the request fails instead.
class OnceBody : public QIODevice {
 public:
  explicit OnceBody(QByteArray bytes) : bytes_(std::move(bytes)) { open(QIODevice::ReadOnly); }
  bool isSequential() const override { return true; }
  bool reset() override { return false; }
  qint64 bytesAvailable() const override { return bytes_.size() - read_ + QIODevice::bytesAvailable(); }

 protected:
  qint64 readData(char* data, qint64 most) override {
    const qint64 n = std::min(most, bytes_.size() - read_);
    if (n > 0) std::memcpy(data, bytes_.constData() + read_, static_cast<size_t>(n));
    read_ += n;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  const QByteArray bytes_;
  qint64 read_ = 0;
};

// Qt turns an HTTP status of 400 and above into one of these errors. Where the
// status itself was accepted (the probe takes anything below 500), the answer
// is a good one.
bool isStatusError(QNetworkReply::NetworkError error) {
  return error == QNetworkReply::ProtocolInvalidOperationError ||
         (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
         (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

TransportFailure kindOf(QNetworkReply::NetworkError error) {
  for (const ReplyErrorKind& entry : kReplyErrorKinds) {
    if (entry.error == error) return entry.kind;
  }
  return TransportFailure::unknown;
}

// Query text as the service expects it: unreserved characters kept, a space as
// "+", everything else percent-encoded UTF-8.
void appendEncoded(QByteArray& out, const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

std::string scalarText(const wire::Json& value) {
  if (value.is_string()) return value.get_ref<const std::string&>();
  return wire::dump(value);
}

// A list sends its key once per element; a nested object becomes key[sub]; a
// null sends the key alone.
void appendQuery(QByteArray& out, const QByteArray& key, const wire::Json& value) {
  if (value.is_array()) {
    for (const wire::Json& element : value) appendQuery(out, key, element);
    return;
  }
  if (value.is_object()) {
    for (const auto& [name, inner] : value.items()) {
      QByteArray sub;
      appendEncoded(sub, name);
      appendQuery(out, key.isEmpty() ? sub : key + '[' + sub + ']', inner);
    }
    return;
  }
  if (key.isEmpty()) return;
  if (!out.isEmpty()) out += '&';
  out += key;
  if (!value.is_null()) {
    out += '=';
    appendEncoded(out, scalarText(value));
  }
}

bool equalsIgnoringCase(QByteArrayView text, QByteArrayView lowerCase) {
  if (text.size() != lowerCase.size()) return false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != lowerCase[i]) return false;
  }
  return true;
}

// Read on every answer, so without copies of the header.
bool isJsonContentType(QByteArrayView contentType) {
  const qsizetype semicolon = contentType.indexOf(';');
  const QByteArrayView type = (semicolon < 0 ? contentType : contentType.first(semicolon)).trimmed();
  constexpr QByteArrayView kApplication("application/");
  constexpr QByteArrayView kJsonSuffix("+json");
  if (equalsIgnoringCase(type, "application/json")) return true;
  return type.size() >= kApplication.size() + kJsonSuffix.size() &&
         equalsIgnoringCase(type.first(kApplication.size()), kApplication) &&
         equalsIgnoringCase(type.last(kJsonSuffix.size()), kJsonSuffix);
}

// The phase time-outs of one request. Progress only moves the deadline on; the one
// timer, started once, looks at the deadline when it fires and waits on for what
// is left, so that an answer arriving in many parts restarts no timer for each.
class PhaseTimer {
 public:
  using Steady = std::chrono::steady_clock;

  explicit PhaseTimer(const HttpRequest& request)
      : connectTimeout_(request.connectTimeout),
        sendTimeout_(request.sendTimeout),
        receiveTimeout_(request.receiveTimeout) {}

  // Starts the connect phase; the timer events go to `receiver`.
  void start(QObject* receiver) {
    receiver_ = receiver;
    // The first look comes no later than the shortest phase could end: until then no
    // deadline can pass, so no phase that follows needs the timer moved forward.
    std::chrono::milliseconds firstLook{0};
    for (const Phase phase : {Phase::connect, Phase::send, Phase::receive}) {
      const std::chrono::milliseconds wait = duration(phase);
      if (wait.count() > 0 && (firstLook.count() == 0 || wait < firstLook)) firstLook = wait;
    }
    phase_ = Phase::connect;
    moveDeadline();
    if (firstLook.count() > 0) lookAt(Steady::now() + platform::Clock::peerTimer(firstLook));
  }

  void stop() { timer_.stop(); }

  bool hasSendPhase() const { return sendTimeout_.has_value(); }

  void uploaded(qint64 sent) {
    if ((phase_ == Phase::connect && sent > 0) || phase_ == Phase::send) enter(Phase::send);
  }
  void requestSent() {
    if (phase_ != Phase::receive) enter(Phase::receive);
  }
  void received() { enter(Phase::receive); }

  // Whether the timer event `id` ends the request for want of progress.
  bool expiresOn(int id) {
    if (id != timer_.timerId()) return false;
    timer_.stop();
    if (!deadline_) return false;
    const Steady::time_point now = Steady::now();
    if (now < *deadline_) {
      lookAt(*deadline_);
      return false;
    }
    expired_ = kindOf(phase_);
    return true;
  }

  std::optional<TransportFailure> expired() const { return expired_; }
  std::chrono::milliseconds expiredAfter() const { return duration(phase_); }

 private:
  enum class Phase { connect, send, receive };

  static TransportFailure kindOf(Phase phase) {
    switch (phase) {
      case Phase::connect:
        return TransportFailure::connectionTimeout;
      case Phase::send:
        return TransportFailure::sendTimeout;
      case Phase::receive:
        break;
    }
    return TransportFailure::receiveTimeout;
  }

  std::chrono::milliseconds duration(Phase phase) const {
    switch (phase) {
      case Phase::connect:
        return connectTimeout_;
      case Phase::send:
        return sendTimeout_.value_or(std::chrono::milliseconds(0));
      case Phase::receive:
        break;
    }
    return receiveTimeout_;
  }

  // The phase starts again from now: a new phase, or progress within it.
  void enter(Phase phase) {
    phase_ = phase;
    moveDeadline();
    if (deadline_ && (!timer_.isActive() || *deadline_ < looksAt_)) lookAt(*deadline_);
  }

  void moveDeadline() {
    const std::chrono::milliseconds wait = duration(phase_);
    if (wait.count() > 0) {
      deadline_ = Steady::now() + platform::Clock::peerTimer(wait);
    } else {
      deadline_.reset();
    }
  }

  void lookAt(Steady::time_point when) {
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(when - Steady::now());
    looksAt_ = when;
    timer_.start(static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0)), receiver_);
  }

  QObject* receiver_ = nullptr;
  QBasicTimer timer_;
  Steady::time_point looksAt_;
  std::optional<Steady::time_point> deadline_;
  Phase phase_ = Phase::connect;
  std::chrono::milliseconds connectTimeout_;
  std::optional<std::chrono::milliseconds> sendTimeout_;
  std::chrono::milliseconds receiveTimeout_;
  std::optional<TransportFailure> expired_;
};

// Holds a reply to what its request allows: each hop of a redirect is asked
// for before it is taken, and the body may not grow beyond its limit, whether
// announced or counted as it arrives.
class ReplyGate {
 public:
  static constexpr qint64 kReadAheadBytes = 1 << 20;
  using RedirectCheck = std::function<bool(const QUrl& from, const QUrl& to)>;

  ReplyGate(QNetworkReply* reply, QUrl first, qint64 maxBodyBytes, RedirectCheck allows)
      : reply_(reply), hop_(std::move(first)), maxBodyBytes_(maxBodyBytes), allows_(std::move(allows)) {
    // The network thread stops reading once this much waits unread: what is held
    // stays near the limit however fast the peer sends, and a fast peer cannot
    // outrun the count.
    if (limited()) reply->setReadBufferSize(kReadAheadBytes);
  }

  // Whether the hop to `target` may be taken; a refused one is kept.
  bool allowsRedirect(const QUrl& target) {
    if (allows_(hop_, target)) {
      hop_ = target;
      return true;
    }
    refusedRedirect_ = target;
    return false;
  }

  // Whether the announced length is beyond the limit.
  bool refusesAnnounced() {
    if (!limited()) return false;
    const QVariant announced = reply_->header(QNetworkRequest::ContentLengthHeader);
    return announced.isValid() && announced.toLongLong() > maxBodyBytes_ && refuseBody();
  }

  // Whether what has come so far is beyond the limit. What waits is counted where
  // it lies and taken out only once half the read-ahead waits, since the network
  // thread reads on only when what it handed over has been taken: a small answer
  // is read once, whole.
  bool refusesArrived() {
    if (!limited() || tooLarge_) return false;
    const qint64 waiting = reply_->bytesAvailable();
    if (body_.size() + waiting > maxBodyBytes_) return refuseBody();
    if (waiting >= kReadAheadBytes / 2) body_.append(reply_->readAll());
    return false;
  }

  // The whole body of a reply that ended well: what was taken out as it came and what is left.
  QByteArray takeBody() {
    QByteArray rest = reply_->readAll();
    if (body_.isEmpty()) return rest;
    body_.append(rest);
    return std::exchange(body_, {});
  }

  const std::optional<QUrl>& refusedRedirect() const { return refusedRedirect_; }
  bool tooLarge() const { return tooLarge_; }

 private:
  bool limited() const { return maxBodyBytes_ > 0; }

  bool refuseBody() {
    if (tooLarge_) return false;
    tooLarge_ = true;
    body_.clear();
    return true;
  }

  QNetworkReply* reply_;
  QUrl hop_;
  qint64 maxBodyBytes_;
  RedirectCheck allows_;
  std::optional<QUrl> refusedRedirect_;
  bool tooLarge_ = false;
  QByteArray body_;
};

// The one listener to a reply while its request runs: each of the reply's signals
// is taken once and handed to the timer and the gate, and what they, the cancel
// token or the owner's end refuse aborts the reply at once.
class ReplyWatch : public QObject {
 public:
  ReplyWatch(QNetworkReply* reply, const HttpRequest& request, CancelToken* token, QObject* owner,
             ReplyGate::RedirectCheck allows)
      : QObject(reply),
        reply_(reply),
        timer_(request),
        gate_(reply, request.sentUrl, request.maxBodyBytes, std::move(allows)) {
    connect(reply, &QNetworkReply::redirected, this, [this](const QUrl& target) {
      if (reply_->isFinished()) return;
      if (gate_.allowsRedirect(target)) {
        emit reply_->redirectAllowed();
      } else {
        reply_->abort();
      }
    });
    // Without a send time-out there is no send phase to follow.
    if (timer_.hasSendPhase()) {
      connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) { timer_.uploaded(sent); });
    }
    connect(reply, &QNetworkReply::requestSent, this, [this] { timer_.requestSent(); });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
      timer_.received();
      if (!reply_->isFinished() && gate_.refusesAnnounced()) reply_->abort();
    });
    connect(reply, &QNetworkReply::readyRead, this, [this] {
      timer_.received();
      if (!reply_->isFinished() && gate_.refusesArrived()) reply_->abort();
    });
    if (token) {
      connect(token, &CancelToken::cancelled, this, [this] {
        if (reply_->isFinished()) return;
        cancelled_ = true;
        reply_->abort();
      });
    }
    if (owner) {
      // Aborted from the event loop: the request's coroutine then resumes there, not
      // inside the owner's destructor. Its frame sees the owner gone before it reads anything.
      connect(owner, &QObject::destroyed, this, [this] {
        if (!reply_->isFinished()) QMetaObject::invokeMethod(reply_, &QNetworkReply::abort, Qt::QueuedConnection);
      });
    }
    timer_.start(this);
  }

  const PhaseTimer& timer() const { return timer_; }
  ReplyGate& gate() { return gate_; }
  bool cancelled() const { return cancelled_; }

 protected:
  void timerEvent(QTimerEvent* event) override {
    // A reply that has finished keeps what it got.
    if (reply_->isFinished()) {
      timer_.stop();
    } else if (timer_.expiresOn(event->timerId())) {
      reply_->abort();
    }
  }

 private:
  QNetworkReply* reply_;
  PhaseTimer timer_;
  ReplyGate gate_;
  bool cancelled_ = false;
};

bool isWebScheme(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// What every client refuses, whoever asks: a scheme other than the web's, and a
// step down from https to http (the rule Qt keeps by default).
bool isSafeHop(const QUrl& from, const QUrl& to) {
  if (!isWebScheme(to)) return false;
  return !(from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           to.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0);
}

// The hops that Qt refuses itself before asking: to another scheme (or to no
// address at all), beyond its most hops. A request to the web gets the first
// error only from a redirect.
bool isRefusedHop(QNetworkReply::NetworkError error, const QUrl& requested) {
  return error == QNetworkReply::TooManyRedirectsError || error == QNetworkReply::InsecureRedirectError ||
         (error == QNetworkReply::ProtocolUnknownError && isWebScheme(requested));
}

struct ParsedBody {
  std::optional<wire::Json> json;
  QString error;
};

ParsedBody parseBody(const QByteArray& bytes) {
  auto parsed = wire::parse(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
  if (!parsed) return {std::nullopt, parsed.error().text()};
  return {std::move(parsed).value(), {}};
}

// The reply lives until the coroutine that awaits it is done with it; deleted
// later, because the coroutine may resume inside one of the reply's own signals.
struct ReplyGuard {
  QPointer<QNetworkReply> reply;
  ~ReplyGuard() {
    if (reply) reply->deleteLater();
  }
};

// Whether QUrl would read a scheme ("https:") at the start: a letter, then
// letters, digits, "+", "-" or ".", up to a colon. Cheaper than parsing the path.
bool hasScheme(QStringView text) {
  auto isLetter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
  if (text.isEmpty() || !isLetter(text[0])) return false;
  for (qsizetype i = 1; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u':') return true;
    if (!isLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.') return false;
  }
  return false;
}

// An address taken apart once: the calls go to a few dozen endpoints again and
// again, and parsing the text was the dearest step of building a request.
QUrl parsedUrl(const QString& text) {
  thread_local QHash<QString, QUrl> parsed;
  auto it = parsed.constFind(text);
  if (it == parsed.constEnd()) {
    if (parsed.size() >= 128) parsed.clear();
    it = parsed.insert(text, QUrl(text));
  }
  return *it;
}

}  // namespace

const qint64 HttpClientOptions::kMaxAnswerBytes = build_settings::kMaxAnswerBytes;

void CancelToken::cancel() {
  if (cancelled_) return;
  cancelled_ = true;
  emit cancelled();
}

QUrl HttpRequest::uri() const {
  QString text;
  if (hasScheme(path)) {
    text = path;
  } else {
    text = baseUrl;
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('/'))) text += QLatin1Char('/');
    text += path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
  }
  QUrl url = parsedUrl(text);
  QByteArray query;
  appendQuery(query, {}, queryParameters);
  if (!query.isEmpty()) {
    const QString existing = url.query(QUrl::FullyEncoded);
    url.setQuery(existing.isEmpty() ? QString::fromLatin1(query)
                                    : existing + QLatin1Char('&') + QString::fromLatin1(query));
  }
  return url;
}

HttpClient::HttpClient(HttpClientOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), manager_(new QNetworkAccessManager(this)) {
  manager_->setProxy(QNetworkProxy::NoProxy);
}

HttpClient::~HttpClient() = default;

void HttpClient::addInterceptor(std::unique_ptr<Interceptor> interceptor) {
  interceptors_.push_back(std::move(interceptor));
}

HttpRequest HttpClient::request(QByteArray method, QString path, const HttpOptions& options) const {
  HttpRequest r;
  r.method = std::move(method);
  r.baseUrl = options_.baseUrl;
  r.path = std::move(path);
  r.headers = options.headers;
  r.connectTimeout = options_.connectTimeout;
  r.receiveTimeout = options.receiveTimeout.value_or(options_.receiveTimeout);
  r.sendTimeout = options.sendTimeout ? options.sendTimeout : options_.sendTimeout;
  r.responseType = options.responseType.value_or(options_.responseType);
  r.maxBodyBytes = options_.maxBodyBytes;
  if (options.extra) r.extra = *options.extra;
  r.sendOnce = options.sendOnce;
  return r;
}

QCoro::Task<HttpResponse> HttpClient::get(QString path, wire::Json queryParameters, HttpOptions options) {
  HttpRequest r = request("GET", std::move(path), options);
  r.queryParameters = std::move(queryParameters);
  co_return co_await send(std::move(r));
}

QCoro::Task<HttpResponse> HttpClient::post(QString path, std::optional<wire::Json> data, HttpOptions options) {
  HttpRequest r = request("POST", std::move(path), options);
  r.data = std::move(data);
  co_return co_await send(std::move(r));
}

QCoro::Task<HttpResponse> HttpClient::head(QString path, HttpOptions options) {
  co_return co_await send(request("HEAD", std::move(path), options));
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request, CancelToken* cancelToken) {
  for (const auto& interceptor : interceptors_) interceptor->onRequest(request);
  request.sentUrl = request.uri();
  const QUrl& url = request.sentUrl;
  // Only failures name the address.
  const auto urlText = [&url] { return url.toString(QUrl::FullyEncoded); };

  std::optional<HttpFailure> failure;
  std::optional<HttpResponse> response;
  QPointer<HttpClient> self(this);
  // Taken now, while the caller that sends is running. A request whose owner has
  // gone ends quietly: no hook runs, nothing of its answer is read.
  const RequestOwner owner = RequestOwner::current();
  const auto ownerGone = [&] {
    return HttpFailure(TransportFailure::cancel, urlText(), QStringLiteral("its owner is gone"));
  };
  if (owner.gone()) throw ownerGone();

  if (cancelToken && cancelToken->isCancelled()) {
    failure.emplace(TransportFailure::cancel, urlText(), QStringLiteral("cancelled before it was sent"));
  } else {
    QNetworkRequest outgoing(url);
    outgoing.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    outgoing.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it) {
      outgoing.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    }
    QByteArray body;
    if (request.data) {
      const std::string text = wire::dump(*request.data);
      body = QByteArray(text.data(), static_cast<qsizetype>(text.size()));
      if (!outgoing.hasRawHeader("Content-Type")) {
        outgoing.setRawHeader("Content-Type", "application/json; charset=utf-8");
      }
    }

    QNetworkReply* sent = nullptr;
    if (request.method == "GET" && !request.data) {
      sent = manager_->get(outgoing);
    } else if (request.method == "HEAD") {
      sent = manager_->head(outgoing);
    } else if (request.method == "POST" && request.sendOnce) {
      outgoing.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
      outgoing.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
      auto* once = new OnceBody(body);
      sent = manager_->post(outgoing, once);
      once->setParent(sent);
    } else if (request.method == "POST") {
      sent = manager_->post(outgoing, body);
    } else {
      sent = manager_->sendCustomRequest(outgoing, request.method, body);
    }
    const ReplyGuard guard{sent};
    // Asked only while the reply runs, that is while this frame awaits it.
    auto* watch =
        new ReplyWatch(sent, request, cancelToken, owner.object(), [this, &request](const QUrl& from, const QUrl& to) {
          if (!isSafeHop(from, to)) return false;
          for (const auto& interceptor : interceptors_) {
            if (!interceptor->allowsRedirect(request, to)) return false;
          }
          return true;
        });
    const PhaseTimer& timer = watch->timer();
    ReplyGate& gate = watch->gate();

    co_await sent;
    if (!self || !guard.reply) {
      // The client went away with its manager; nobody is left to run the hooks.
      throw HttpFailure(TransportFailure::cancel, urlText(), QStringLiteral("client destroyed"));
    }
    if (owner.gone()) throw ownerGone();

    std::optional<int> status;
    const QVariant statusAttribute = sent->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (statusAttribute.isValid()) status = statusAttribute.toInt();

    if (const auto expired = timer.expired()) {
      failure.emplace(*expired, urlText(), QStringLiteral("no progress within %1 ms").arg(timer.expiredAfter().count()),
                      status);
    } else if (watch->cancelled()) {
      failure.emplace(TransportFailure::cancel, urlText(), QStringLiteral("cancelled"), status);
    } else if (const std::optional<QUrl>& target = gate.refusedRedirect(); target || isRefusedHop(sent->error(), url)) {
      // The server answered, only with somewhere else: no failure of the connection.
      const QString where = target ? target->toString(QUrl::RemoveUserInfo) : sent->errorString();
      failure.emplace(TransportFailure::badResponse, urlText(), QStringLiteral("redirect not followed: ") + where,
                      status);
    } else if (gate.tooLarge()) {
      failure.emplace(TransportFailure::tooLarge, urlText(),
                      QStringLiteral("answer larger than %1 bytes").arg(request.maxBodyBytes), status);
    } else if (status && !options_.validateStatus(*status)) {
      failure.emplace(TransportFailure::badResponse, urlText(), QStringLiteral("HTTP status %1").arg(*status), status);
    } else if (sent->error() != QNetworkReply::NoError && !(status && isStatusError(sent->error()))) {
      failure.emplace(kindOf(sent->error()), urlText(), sent->errorString(), status);
    } else if (!status) {
      failure.emplace(TransportFailure::badResponse, urlText(), QStringLiteral("no HTTP status"));
    } else {
      const QByteArray bytes = gate.takeBody();
      HttpResponse accepted;
      accepted.status = *status;
      const bool json = request.responseType == ResponseType::json &&
                        isJsonContentType(sent->rawHeader(QByteArrayLiteral("Content-Type")));
      if (bytes.isEmpty()) {
        accepted.body = nullptr;
      } else if (json) {
        ParsedBody parsed;
        if (bytes.size() > kParseOffThreadBytes) {
          OffThread<ParsedBody> parsing([bytes] { return parseBody(bytes); });
          co_await parsing.finished();
          if (!self) throw HttpFailure(TransportFailure::cancel, urlText(), QStringLiteral("client destroyed"));
          if (owner.gone()) throw ownerGone();
          parsed = parsing.take();
        } else {
          parsed = parseBody(bytes);
        }
        if (parsed.json) {
          accepted.body = std::move(*parsed.json);
        } else {
          failure.emplace(TransportFailure::unknown, urlText(), QStringLiteral("body is not JSON: ") + parsed.error,
                          status);
        }
      } else {
        // Kept as UTF-8: as the bytes it came in when they are UTF-8 already (a
        // long chapter is decoded later, off the interface thread), else decoded
        // by its byte-order mark or the charset the answer names ("GBK"). What
        // does not decode becomes replacement characters, so that the body stays
        // valid wherever it is written again (the response cache).
        const QByteArray charset = TextEncoding::charsetOf(sent->rawHeader(QByteArrayLiteral("Content-Type")));
        const bool utf8 = charset.isEmpty() || charset.compare("utf-8", Qt::CaseInsensitive) == 0 ||
                          charset.compare("utf8", Qt::CaseInsensitive) == 0;
        const bool asItCame = utf8 && bytes.isValidUtf8() && !TextEncoding::byteOrderMark(bytes);
        accepted.body = asItCame ? std::string(bytes.constData(), static_cast<size_t>(bytes.size()))
                                 : TextEncoding::decode(bytes, charset).toStdString();
      }
      if (!failure) response = std::move(accepted);
    }
  }

  if (failure) {
    for (const auto& interceptor : interceptors_) interceptor->onError(request, *failure);
    throw *failure;
  }
  for (const auto& interceptor : interceptors_) interceptor->onResponse(request, *response);
  co_return std::move(*response);
}
