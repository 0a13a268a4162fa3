#include "common/widgets/network_image_loader.h"

#include "common/values/web_address.h"

#include <QBuffer>
#include <QFuture>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QtConcurrent/QtConcurrentRun>

#include <QNetworkDiskCache>
#include <QStandardPaths>

#include <algorithm>

#include "platform/clock.h"

namespace {

qsizetype costOf(const QImage& image) { return std::max<qsizetype>(1, image.sizeInBytes()); }

// Decoding runs on the thread pool, never on the interface thread; a picture whose
// decoded form would pass the allocation limit is refused rather than allocated.
std::optional<QImage> decode(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  reader.setAllocationLimit(NetworkImageLoader::kAllocationLimitMb);
  QImage decoded = reader.read();
  if (decoded.isNull()) return std::nullopt;
  return decoded;
}

}  // namespace

size_t qHash(const NetworkImageRef& image, size_t seed) { return qHashMulti(seed, image.url, image.scale); }

NetworkImageLoader& NetworkImageLoader::instance() {
  static NetworkImageLoader* loader = new NetworkImageLoader(qApp);
  return *loader;
}

NetworkImageLoader::NetworkImageLoader(QObject* parent)
    : QObject(parent), manager_(new QNetworkAccessManager(this)), memory_(kCacheBytes) {
  manager_->setProxy(QNetworkProxy::NoProxy);
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  if (!folder.isEmpty()) {
    auto* disk = new QNetworkDiskCache(manager_);
    disk->setCacheDirectory(folder + QStringLiteral("/pictures"));
    disk->setMaximumCacheSize(kDiskCacheBytes);
    manager_->setCache(disk);
  }
}

std::optional<QImage> NetworkImageLoader::cached(const QString& url) const {
  if (const QImage* image = memory_.object(url)) return *image;
  return std::nullopt;
}

NetworkImageLoader::~NetworkImageLoader() {
  const QList<QNetworkReply*> replies = manager_->findChildren<QNetworkReply*>();
  for (QNetworkReply* reply : replies) {
    if (reply->isRunning()) reply->abort();
  }
}

void NetworkImageLoader::clear() { memory_.clear(); }

QCoro::Task<std::optional<QImage>> NetworkImageLoader::load(QString url) {
  if (auto image = cached(url)) co_return image;
  if (!isWebAddress(QUrl(url))) co_return std::nullopt;
  unowned_.insert(url);
  co_return co_await load(url, nullptr);
}

QCoro::Task<std::optional<QImage>> NetworkImageLoader::load(QString url, const QObject* owner) {
  if (auto image = cached(url)) co_return image;
  if (!isWebAddress(QUrl(url))) co_return std::nullopt;
  QMetaObject::Connection gone;
  if (owner) {
    ++owners_[url];
    gone = connect(owner, &QObject::destroyed, this, [this, url] { ownerGone(url); });
  }
  if (flights_.contains(url)) {
    // Someone fetches it already: take what that fetch brings.
    QFuture<std::optional<QImage>> pending = flights_.value(url)->future();
    co_await pending;
    if (owner) disconnect(gone);
    co_return pending.resultCount() > 0 ? pending.result() : std::nullopt;
  }
  auto flight = std::make_shared<QPromise<std::optional<QImage>>>();
  flight->start();
  flights_.insert(url, flight);
  inFlight_.insert(url);
  std::optional<QImage> image = co_await fetch(url);
  if (owner) disconnect(gone);
  inFlight_.remove(url);
  flights_.remove(url);
  replies_.remove(url);
  owners_.remove(url);
  unowned_.remove(url);
  if (image) memory_.insert(url, new QImage(*image), costOf(*image));
  flight->addResult(image);
  flight->finish();
  emit fetched(url);
  co_return image;
}

void NetworkImageLoader::ownerGone(const QString& url) {
  auto owners = owners_.find(url);
  if (owners == owners_.end() || --*owners > 0 || unowned_.contains(url)) return;
  // Nobody wants the picture any more: the fetch ends rather than outliving its views,
  // on the next turn, not inside the owner's destruction.
  if (QPointer<QNetworkReply> reply = replies_.value(url)) {
    QTimer::singleShot(0, reply, [this, url, reply] {
      // Someone may have asked for it again meanwhile.
      if (owners_.value(url) > 0 || unowned_.contains(url)) return;
      if (reply && reply->isRunning()) reply->abort();
    });
  }
}

QCoro::Task<std::optional<QImage>> NetworkImageLoader::fetch(QString url) {
  QNetworkRequest request{QUrl(url)};
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* sent = manager_->get(request);
  QPointer<QNetworkReply> reply = sent;
  replies_.insert(url, reply);
  // A stalled host must not keep a placeholder spinning for ever.
  QTimer timeout;
  timeout.setSingleShot(true);
  QObject::connect(&timeout, &QTimer::timeout, reply.data(), [reply] {
    if (reply) reply->abort();
  });
  timeout.start(platform::Clock::timerMs(kTimeoutMs));
  co_await sent;
  timeout.stop();
  QByteArray bytes;
  const bool ok = reply && reply->error() == QNetworkReply::NoError;
  if (ok) bytes = reply->readAll();
  if (reply) reply->deleteLater();
  if (!ok || bytes.isEmpty()) co_return std::nullopt;
  std::optional<QImage> image = co_await QtConcurrent::run(decode, bytes);
  co_return image;
}
