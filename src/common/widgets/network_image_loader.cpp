#include "common/widgets/network_image_loader.h"

#include "common/values/web_address.h"

#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>

#include <algorithm>

#include "platform/clock.h"

namespace {

qsizetype costOf(const QImage& image) { return std::max<qsizetype>(1, image.sizeInBytes()); }

}  // namespace

size_t qHash(const NetworkImageRef& image, size_t seed) { return qHashMulti(seed, image.url, image.scale); }

NetworkImageLoader& NetworkImageLoader::instance() {
  static NetworkImageLoader* loader = new NetworkImageLoader(qApp);
  return *loader;
}

NetworkImageLoader::NetworkImageLoader(QObject* parent)
    : QObject(parent), manager_(new QNetworkAccessManager(this)), memory_(kCacheBytes) {
  manager_->setProxy(QNetworkProxy::NoProxy);
}

std::optional<QImage> NetworkImageLoader::cached(const QString& url) const {
  if (const QImage* image = memory_.object(url)) return *image;
  return std::nullopt;
}

void NetworkImageLoader::clear() { memory_.clear(); }

namespace {
class FetchWaiter : public QObject {
  Q_OBJECT
 signals:
  void done();
};
}  // namespace

QCoro::Task<std::optional<QImage>> NetworkImageLoader::load(QString url) {
  if (auto image = cached(url)) co_return image;
  if (!isWebAddress(QUrl(url))) co_return std::nullopt;
  if (inFlight_.contains(url)) {
    // Someone fetches it already: take what that fetch brings.
    while (inFlight_.contains(url)) {
      // Each asker hears of the fetch through a sender of its own, later: several
      // awaits of one emission would free each other's connection while it runs.
      FetchWaiter waiter;
      QObject::connect(this, &NetworkImageLoader::fetched, &waiter, &FetchWaiter::done, Qt::QueuedConnection);
      co_await qCoro(&waiter, &FetchWaiter::done);
    }
    co_return cached(url);
  }
  inFlight_.insert(url);
  std::optional<QImage> image = co_await fetch(url);
  inFlight_.remove(url);
  if (image) memory_.insert(url, new QImage(*image), costOf(*image));
  emit fetched(url);
  co_return image;
}

QCoro::Task<std::optional<QImage>> NetworkImageLoader::fetch(QString url) {
  QNetworkRequest request{QUrl(url)};
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* sent = manager_->get(request);
  QPointer<QNetworkReply> reply = sent;
  // A stalled host must not keep a placeholder spinning for ever.
  QTimer timeout;
  timeout.setSingleShot(true);
  QObject::connect(&timeout, &QTimer::timeout, reply.data(), [reply] {
    if (reply) reply->abort();
  });
  timeout.start(platform::Clock::timerMs(kTimeoutMs));
  co_await sent;
  timeout.stop();
  std::optional<QImage> image;
  if (reply && reply->error() == QNetworkReply::NoError) {
    QImageReader reader(reply.data());
    reader.setAutoTransform(true);
    QImage decoded = reader.read();
    if (!decoded.isNull()) image = std::move(decoded);
  }
  if (reply) reply->deleteLater();
  co_return image;
}

#include "network_image_loader.moc"
