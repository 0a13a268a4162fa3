/*
 * Downloads files over HTTP and records them in the store, with one shared subject for each key
 * under way. A job starts at once or waits in a queue while kMaxRunning others run; each job that
 * ends frees its place and starts the next. The body goes in chunks to a writer on a separate
 * thread, and the record is stored only after that writer reports success. Work resumes on the
 * event loop after each wait, where a QPointer tells whether the helper still exists before its
 * members are touched.
 */
#include "pages/comic/cache/my_web_helper.h"

#include "common/utils/tools/detached.h"
#include "pages/comic/cache/cache_file_writer.h"
#include "pages/comic/cache/cache_store.h"
#include "platform/clock.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>

#include <optional>

namespace {

// Used when an answer has neither a readable max-age nor an Expires header: seven days.
constexpr qint64 kDefaultLifetimeMs = 7LL * 24 * 3600 * 1000;

bool isSocketError(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:  // our stall timer
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
      return true;
    default:
      return false;
  }
}

CacheFailure transportFailure(const QString& url, QNetworkReply* reply) {
  CacheFailure f;
  f.kind = isSocketError(reply->error()) ? CacheFailure::Kind::socket : CacheFailure::Kind::client;
  f.url = url;
  f.message = reply->errorString();
  return f;
}

CacheFailure statusFailure(const QString& url, int status) {
  return CacheFailure{CacheFailure::Kind::status, status, url,
                      QStringLiteral("Invalid statusCode: ") + QString::number(status)};
}

}  // namespace

// For example "image/jpeg; q=1, image/png" is cut at the comma, then at the semicolon, and gives
// ".jpg". An empty or unlisted type gives ".file".
QString extensionOfContentType(const QString& contentType) {
  static const QHash<QString, QString> table = {
      {QStringLiteral("image/jpeg"), QStringLiteral(".jpg")}, {QStringLiteral("image/jpg"), QStringLiteral(".jpg")},
      {QStringLiteral("image/png"), QStringLiteral(".png")},  {QStringLiteral("image/webp"), QStringLiteral(".webp")},
      {QStringLiteral("image/gif"), QStringLiteral(".gif")},  {QStringLiteral("image/bmp"), QStringLiteral(".bmp")},
      {QStringLiteral("image/avif"), QStringLiteral(".avif")}};
  // A repeated header reaches us joined by commas: its first value counts.
  const QString type = contentType.section(QLatin1Char(','), 0, 0).section(QLatin1Char(';'), 0, 0).trimmed().toLower();
  return table.value(type, QStringLiteral(".file"));
}

// Returns the time in milliseconds until which an answer counts as fresh. A max-age outranks
// Expires: "max-age=60" gives nowMs + 60000 whatever Expires says.
qint64 validTillFromHeaders(const QByteArray& cacheControl, const QByteArray& expires, qint64 nowMs) {
  std::optional<qint64> maxAge;
  for (const QByteArray& part : cacheControl.split(',')) {
    const QByteArray directive = part.trimmed().toLower();
    // Returns at once, so it wins wherever it stands: "max-age=60, no-cache" gives nowMs.
    if (directive == "no-cache" || directive == "no-store") return nowMs;
    if (directive.startsWith("max-age=")) {
      bool ok = false;
      const qint64 seconds = directive.mid(8).trimmed().toLongLong(&ok);
      // A negative age counts as 0 and an unreadable one is ignored; of several, the last readable
      // one holds.
      if (ok) maxAge = std::max<qint64>(0, seconds);
    }
  }
  if (maxAge) return nowMs + *maxAge * 1000;
  if (!expires.isEmpty()) {
    const QString text = QString::fromLatin1(expires.trimmed());
    QDateTime at = QLocale::c().toDateTime(text, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
    // The pattern matches GMT as plain text, so the parsed time is taken as local. Setting the
    // zone keeps the clock reading and makes it UTC; without this the expiry would be off by the
    // local offset.
    at.setTimeZone(QTimeZone::utc());
    if (!at.isValid()) at = QDateTime::fromString(text, Qt::RFC2822Date);
    if (at.isValid()) return at.toMSecsSinceEpoch();
    return nowMs;  // an unreadable Expires means already expired
  }
  return nowMs + kDefaultLifetimeMs;
}

void DownloadSubject::addProgress(const DownloadProgress& p) {
  // Stored before the signal goes out, so a request that joins from inside a slot already finds
  // this event as the latest.
  latest_ = p;
  emit progress(p);
}
void DownloadSubject::addFile(const CachedFileInfo& f) {
  latest_ = f;
  emit file(f);
}
void DownloadSubject::addError(const CacheFailure& e) {
  latest_ = e;
  emit failed(e);
}
void DownloadSubject::close() {
  emit closed();
  deleteLater();
}

MyWebHelper::MyWebHelper(CacheStore* store, QObject* parent) : QObject(parent), store_(store) {
  // One writing thread keeps every body's chunks in order; it stays until the helper goes.
  writers_.setMaxThreadCount(1);
  writers_.setExpiryTimeout(-1);
  for (auto& manager : managers_) {
    manager = new QNetworkAccessManager(this);
    manager->setProxy(QNetworkProxy::NoProxy);
  }
}

QNetworkAccessManager* MyWebHelper::pickManager() {
  // The less busy manager takes the request and a tie goes to the first: counts of 2 and 1 pick
  // the second. The caller must lower the same count when the request ends.
  const size_t i = busy_[0] <= busy_[1] ? 0 : 1;
  ++busy_[i];
  return managers_[i];
}

DownloadSubject* MyWebHelper::downloadFile(const QString& url, const QString& key, const CacheHeaders& headers) {
  // Covers queued jobs as well as running ones. A request that joins gets the download of the
  // first caller, with that caller's url and headers.
  if (DownloadSubject* running = subjects_.value(key)) return running;
  auto* subject = new DownloadSubject(this);
  // Must come before the job starts: the coroutine runs at once up to its first wait and looks its
  // subject up by key.
  subjects_.insert(key, subject);
  const Waiting job{url, key, headers};
  detached(downloadOrAddToQueue(job), QStringLiteral("image download"));
  return subject;
}

QCoro::Task<> MyWebHelper::downloadOrAddToQueue(Waiting job) {
  // The subject stays in subjects_ while the job waits, so its listeners simply hear nothing until
  // checkQueue() brings the job back here.
  if (running_ >= kMaxRunning) {
    queue_.push_back(std::move(job));
    co_return;
  }
  ++running_;
  mostRunning_ = std::max(mostRunning_, running_);
  QPointer<MyWebHelper> self = this;
  DownloadSubject* subject = subjects_.value(job.key);
  try {
    co_await updateFile(job, subject);
  } catch (const std::exception& error) {
    if (self)
      subject->addError(
          CacheFailure{CacheFailure::Kind::client, std::nullopt, job.url, QString::fromUtf8(error.what())});
  }
  if (!self) co_return;
  --running_;
  // Removed before closing, so a listener that asks for the same key from its closed() slot starts
  // a new download instead of joining the ended one.
  subjects_.remove(job.key);
  subject->close();
  checkQueue();
}

void MyWebHelper::checkQueue() {
  if (queue_.empty()) return;
  Waiting next = std::move(queue_.front());
  queue_.pop_front();
  detached(downloadOrAddToQueue(std::move(next)), QStringLiteral("image download"));
}

QCoro::Task<> MyWebHelper::updateFile(Waiting job, DownloadSubject* subject) {
  const qint64 now = platform::Clock::nowMs();
  // A key without a record starts with a made-up path; it gives way to newRelativePath once a body
  // has been stored.
  CacheRecord record = store_->record(job.key).value_or(
      CacheRecord{job.url, job.key, CacheStore::newRelativePath(QStringLiteral(".file")), now, {}, 0, now});
  record.url = job.url;

  QNetworkRequest request{QUrl(job.url)};
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  for (auto it = job.headers.cbegin(); it != job.headers.cend(); ++it)
    request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
  // A 304 brings no body, so the tag is sent only while the file it vouches for is still on disk.
  const bool eTagSent = !record.eTag.isEmpty() && QFile::exists(store_->pathOf(record.relativePath));
  if (eTagSent) request.setRawHeader("If-None-Match", record.eTag.toUtf8());

  QNetworkAccessManager* manager = pickManager();
  const size_t slot = manager == managers_[0] ? 0 : 1;
  QNetworkReply* sent = manager->get(request);
  QPointer<QNetworkReply> reply = sent;

  QPointer<MyWebHelper> self = this;
  const bool unscramble = job.headers.value(QStringLiteral("encType")) == QLatin1String("1");
  // Made once the answer says it brings a new file.
  std::unique_ptr<CacheFileWriter> writer;
  std::optional<int> status;
  QString newRelativePath;
  std::optional<qint64> total;

  QTimer stall;
  stall.setSingleShot(true);
  // Each drain() restarts this timer, so it limits the silence between two pieces of data and not
  // the length of the whole download.
  QObject::connect(&stall, &QTimer::timeout, sent, [reply] {
    if (reply) reply->abort();
  });
  const int stallMs = platform::Clock::peerTimerMs(kStallTimeoutMs);
  stall.start(stallMs);

  // Runs when headers arrive, when data arrives and once more after the reply has finished. The
  // first run that sees a status fixes it and, for 200 or 202, creates the writer; other answers
  // have their body read and thrown away.
  const auto drain = [&] {
    if (!reply) return;
    if (!status) {
      const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
      if (!code.isValid()) return;
      status = code.toInt();
      if (*status == 200 || *status == 202) {
        // New content: a file of its own, named for its type.
        newRelativePath = CacheStore::newRelativePath(
            extensionOfContentType(reply->header(QNetworkRequest::ContentTypeHeader).toString()));
        writer = std::make_unique<CacheFileWriter>(writers_, store_->pathOf(newRelativePath), unscramble);
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) total = length.toLongLong();
      }
    }
    stall.start(stallMs);
    if (writer && !writer->failed()) {
      QByteArray chunk = reply->readAll();
      if (chunk.isEmpty()) return;
      // The abort ends the wait below, where the writer's own error is what gets reported.
      if (!writer->write(std::move(chunk))) {
        reply->abort();
        return;
      }
      subject->addProgress(DownloadProgress{job.url, total, writer->received()});
    } else {
      reply->readAll();
    }
  };
  QObject::connect(sent, &QNetworkReply::metaDataChanged, sent, drain);
  QObject::connect(sent, &QNetworkReply::readyRead, sent, drain);

  co_await sent;
  if (!self) co_return;
  stall.stop();
  --busy_[slot];
  // Picks up bytes, or even the status, that no signal has handed over yet.
  drain();
  // drain() refers to locals of this coroutine, so the reply must not call it from here on.
  if (reply) QObject::disconnect(reply.data(), nullptr, nullptr, nullptr);

  const auto dropPart = [&] {
    if (writer) writer->discard();
  };

  if (!reply) {
    dropPart();
    subject->addError(CacheFailure{CacheFailure::Kind::client, std::nullopt, job.url, QStringLiteral("Request gone")});
    co_return;
  }
  reply->deleteLater();
  // Tested before the reply's error: a failed write aborts the reply, which would otherwise be
  // reported as a cancelled connection.
  if (writer && writer->failed()) {
    dropPart();
    subject->addError(CacheFailure{CacheFailure::Kind::file, std::nullopt, job.url, writer->errorString()});
    co_return;
  }
  if (!status) {
    dropPart();
    subject->addError(transportFailure(job.url, reply.data()));
    co_return;
  }
  // Qt also sets an error on the reply for statuses such as 404. Testing the status first keeps
  // its number in the failure, which getFileStream() needs to recognise a 404.
  if (*status != 200 && *status != 202 && *status != 304) {
    dropPart();
    subject->addError(statusFailure(job.url, *status));
    co_return;
  }
  // Without a tag sent there is no stored file that a 304 could confirm, so it counts as a
  // failure.
  if (*status == 304 && !eTagSent) {
    dropPart();
    subject->addError(statusFailure(job.url, *status));
    co_return;
  }
  // The status was good but the transfer broke off afterwards, so the partial file is dropped.
  if (reply->error() != QNetworkReply::NoError) {
    dropPart();
    subject->addError(transportFailure(job.url, reply.data()));
    co_return;
  }

  // Starting from the old record lets a 304 keep its path and length and renew only the validity
  // and any tag sent along.
  CacheRecord updated = record;
  updated.validTillMs =
      validTillFromHeaders(reply->rawHeader("Cache-Control"), reply->rawHeader("Expires"), platform::Clock::nowMs());
  if (reply->hasRawHeader("ETag")) updated.eTag = QString::fromUtf8(reply->rawHeader("ETag"));

  if (*status != 304) {
    // The last chunks may still be on their way to the disk: the file is named once they are there.
    const QFuture<CacheFileWriter::Outcome> written = writer->finish(total);
    const CacheFileWriter::Outcome outcome = co_await written;
    if (!self) co_return;
    if (outcome.kind != CacheFileWriter::Outcome::Kind::stored) {
      // A body that came up short is put down to the transfer; any other bad outcome is put down
      // to the file.
      const auto kind = outcome.kind == CacheFileWriter::Outcome::Kind::truncated ? CacheFailure::Kind::client
                                                                                  : CacheFailure::Kind::file;
      subject->addError(CacheFailure{kind, std::nullopt, job.url, outcome.message});
      co_return;
    }
    updated.relativePath = newRelativePath;
    updated.length = writer->received();
  }
  store_->put(updated);
  // The old file goes only after the store has the new path, so the record does not point at a
  // deleted file. After a 304 both paths are equal and nothing is removed.
  if (updated.relativePath != record.relativePath && !record.relativePath.isEmpty()) {
    QFile::remove(store_->pathOf(record.relativePath));
  }
  // The last argument marks the file as coming from the network, also after a 304; the manager
  // notes the key as answered by it.
  subject->addFile(CachedFileInfo{store_->pathOf(updated.relativePath), job.url, updated.validTillMs, true});
}
