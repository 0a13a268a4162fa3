#include "common/widgets/network_image_loader.h"

#include "common/values/web_address.h"
#include "platform/memory_release.h"
#include "platform/paint_ready_image.h"

#include <QBuffer>
#include <QFuture>
#include <QImageReader>
#include <QPromise>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <cmath>

namespace {

qsizetype costOf(const QImage& image) { return std::max<qsizetype>(1, image.sizeInBytes()); }

// Memory keys: the address alone for the picture's own size, else the address and the
// box (a line feed is never part of an address).
QString pictureKeyOf(const QString& url, QSize pixels) {
  if (pixels.isEmpty()) return url;
  return url + QLatin1Char('\n') + QString::number(pixels.width()) + QLatin1Char('x') +
         QString::number(pixels.height());
}

// Addresses whose sizes are listed before the list is swept of those gone from memory.
constexpr qsizetype kSweepAt = 2048;

}  // namespace

// Decoding runs on the thread pool, never on the interface thread; a picture whose
// decoded form would pass the allocation limit is refused rather than allocated. For a
// box the reader scales while it decodes, so a large file never lands whole in memory.
std::optional<NetworkImageLoader::Decoded> NetworkImageLoader::decode(const QByteArray& bytes, QSize pixels) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  reader.setAllocationLimit(NetworkImageLoader::kAllocationLimitMb);
  // The reader scales the picture as stored; a quarter turn of its orientation swaps the box.
  QSize stored = reader.size();
  const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
  QSize source = turned ? stored.transposed() : stored;
  if (!pixels.isEmpty() && !stored.isEmpty()) {
    const QSize shown = NetworkImageLoader::decodedSize(source, pixels);
    if (shown != source) reader.setScaledSize(turned ? shown.transposed() : shown);
  }
  QImage decoded = reader.read();
  if (decoded.isNull()) return std::nullopt;
  if (source.isEmpty()) source = decoded.size();
  return NetworkImageLoader::Decoded{platform::paintReady(std::move(decoded)), source};
}

QSize NetworkImageLoader::decodedSize(QSize source, QSize box) {
  if (source.isEmpty() || box.isEmpty()) return source;
  const double scale = std::max(double(box.width()) / source.width(), double(box.height()) / source.height());
  if (scale >= 1) return source;
  return {std::clamp(int(std::ceil(source.width() * scale)), 1, source.width()),
          std::clamp(int(std::ceil(source.height() * scale)), 1, source.height())};
}

QSize NetworkImageLoader::pixelsFor(const QSizeF& logical, qreal devicePixelRatio) {
  if (logical.isEmpty()) return {};
  const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
  return {int(std::ceil(logical.width() * ratio)), int(std::ceil(logical.height() * ratio))};
}

size_t qHash(const NetworkImageRef& image, size_t seed) { return qHashMulti(seed, image.url, image.scale); }

NetworkImageLoader& NetworkImageLoader::instance() {
  static NetworkImageLoader* loader = new NetworkImageLoader(qApp);
  return *loader;
}

namespace {

QString diskCacheFolder() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  return folder.isEmpty() ? QString() : folder + QStringLiteral("/pictures");
}

}  // namespace

NetworkImageLoader::NetworkImageLoader(QObject* parent)
    : QObject(parent),
      fetcher_(std::make_unique<PictureFetcher>(diskCacheFolder(), kDiskCacheBytes, kTimeoutMs,
                                                &NetworkImageLoader::decode)),
      memory_(kCacheBytes) {}

std::optional<QImage> NetworkImageLoader::cached(const QString& url, QSize pixels) const {
  if (const QImage* image = memory_.object(pictureKeyOf(url, pixels))) return *image;
  const auto source = sourceOf_.constFind(url);
  if (source == sourceOf_.constEnd()) return std::nullopt;
  // Another decode of the address with enough pixels: the smallest such.
  const QSize needed = decodedSize(*source, pixels.isEmpty() ? *source : pixels);
  const QImage* best = nullptr;
  for (const QSize& other : sizesOf_.value(url)) {
    const QImage* image = memory_.object(pictureKeyOf(url, other));
    if (!image || image->width() < needed.width() || image->height() < needed.height()) continue;
    if (!best || image->sizeInBytes() < best->sizeInBytes()) best = image;
  }
  if (best) return *best;
  return std::nullopt;
}

void NetworkImageLoader::keep(const QString& url, QSize pixels, const Decoded& decoded) {
  if (sizesOf_.size() >= kSweepAt && !sizesOf_.contains(url)) {
    for (auto it = sizesOf_.begin(); it != sizesOf_.end();) {
      it->removeIf([&](QSize size) { return !memory_.contains(pictureKeyOf(it.key(), size)); });
      if (it->isEmpty()) {
        sourceOf_.remove(it.key());
        it = sizesOf_.erase(it);
      } else {
        ++it;
      }
    }
  }
  memory_.insert(pictureKeyOf(url, pixels), new QImage(decoded.image), costOf(decoded.image));
  QList<QSize>& sizes = sizesOf_[url];
  if (!sizes.contains(pixels)) sizes.append(pixels);
  sourceOf_.insert(url, decoded.source);
}

NetworkImageLoader::~NetworkImageLoader() = default;

void NetworkImageLoader::clear() {
  memory_.clear();
  sizesOf_.clear();
  sourceOf_.clear();
}

QCoro::Task<std::optional<QImage>> NetworkImageLoader::load(QString url, QSize pixels) {
  return loadFor(std::move(url), pixels, nullptr);
}

QCoro::Task<std::optional<QImage>> NetworkImageLoader::load(QString url, const QObject* owner) {
  return loadFor(std::move(url), QSize(), owner);
}

QCoro::Task<std::optional<QImage>> NetworkImageLoader::load(QString url, QSize pixels, const QObject* owner) {
  return loadFor(std::move(url), pixels, owner);
}

QCoro::Task<std::optional<QImage>> NetworkImageLoader::loadFor(QString url, QSize pixels, const QObject* owner) {
  if (auto image = cached(url, pixels)) co_return image;
  if (!isWebAddress(QUrl(url))) co_return std::nullopt;
  const QString key = pictureKeyOf(url, pixels);
  QMetaObject::Connection gone;
  if (owner) {
    ++owners_[key];
    gone = connect(owner, &QObject::destroyed, this, [this, key] { ownerGone(key); });
  } else {
    unowned_.insert(key);
  }
  if (flights_.contains(key)) {
    // Someone fetches it already: take what that fetch brings.
    QFuture<std::optional<QImage>> pending = flights_.value(key)->future();
    co_await pending;
    if (owner) disconnect(gone);
    co_return pending.resultCount() > 0 ? pending.result() : std::nullopt;
  }
  auto flight = std::make_shared<QPromise<std::optional<QImage>>>();
  flight->start();
  flights_.insert(key, flight);
  const quint64 id = ++lastFetch_;
  fetchIds_.insert(key, id);
  QFuture<std::optional<Decoded>> answer = fetcher_->fetch(id, url, pixels);
  co_await answer;
  std::optional<Decoded> decoded = answer.resultCount() > 0 ? answer.result() : std::nullopt;
  if (owner) disconnect(gone);
  flights_.remove(key);
  fetchIds_.remove(key);
  owners_.remove(key);
  unowned_.remove(key);
  // The reply and the decoder's blocks are freed by now.
  platform::FreedMemoryReturn::instance().noteChurn();
  std::optional<QImage> image;
  if (decoded) {
    keep(url, pixels, *decoded);
    image = std::move(decoded->image);
  }
  flight->addResult(image);
  flight->finish();
  emit fetched(url);
  co_return image;
}

void NetworkImageLoader::ownerGone(const QString& key) {
  auto owners = owners_.find(key);
  if (owners == owners_.end() || --*owners > 0 || unowned_.contains(key)) return;
  // Nobody wants the picture any more: the fetch ends rather than outliving its views,
  // on the next turn, not inside the owner's destruction.
  const quint64 id = fetchIds_.value(key);
  if (id == 0) return;
  QTimer::singleShot(0, this, [this, key, id] {
    // Someone may have asked for it again meanwhile, or it ended.
    if (fetchIds_.value(key) != id || owners_.value(key) > 0 || unowned_.contains(key)) return;
    fetcher_->abort(id);
  });
}
