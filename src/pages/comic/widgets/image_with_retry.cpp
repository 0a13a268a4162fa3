/*
 * Shows an online comic page by streaming its file from the image cache and handing the finished
 * path to the picture base. A fetch starts from the first zero timer, a changed width or a retry,
 * and ends in showFile, onFailure or, later, onDecodeFailed. The cache key names the stored file
 * and stays fixed, while the image key changes with width and retries.
 */
#include "pages/comic/widgets/image_with_retry.h"

#include "pages/comic/cache/my_cache_manager.h"
#include "platform/clock.h"
#include "platform/logger.h"

#include <QTimer>

// The base reads the file's size before the file is moved away; the key and the headers are then
// made from file_, which must stay declared ahead of them.
ImageWithRetry::ImageWithRetry(ObtainingResourcesResponse file, QString keyPrefix, Axis axis, int entryIndex,
                               MyCacheManager& cache, QWidget* parent)
    : PagePicture(axis, axis == Axis::vertical ? aspectOf(double(file.width), double(file.height)) : std::nullopt,
                  parent),
      file_(std::move(file)),
      cacheKey_(cacheKeyOf(keyPrefix, file_)),
      imageKey_(cacheKey_),
      httpHeaders_(httpHeadersOf(file_)),
      entryIndex_(entryIndex),
      cache_(cache) {
  connect(this, &PagePicture::retryClicked, this, &ImageWithRetry::onRetry);
  // The first fetch waits for the first size, so that it decodes at the shown width.
  QTimer::singleShot(0, this, [this] {
    // A shown width of 0 means that nothing was fetched yet; widthSettled leaves that case to this
    // timer.
    if (shownWidth_ == 0) {
      shownWidth_ = width();
      fetch();
    }
  });
}

ImageWithRetry::~ImageWithRetry() {
  if (stream_) stream_->cancel();
}

// With the prefix "12-34", sort 5 gives "12-34-5"; without a sort, the name "a.jpg" gives
// "12-34-a.jpg".
QString ImageWithRetry::cacheKeyOf(const QString& keyPrefix, const ObtainingResourcesResponse& file) {
  const QString tail = file.sort ? QString::number(*file.sort) : file.fileName.value_or(QString());
  return keyPrefix + QLatin1Char('-') + tail;
}

CacheHeaders ImageWithRetry::httpHeadersOf(const ObtainingResourcesResponse& file) {
  if (file.encType && *file.encType == 0) return {};
  return {{QStringLiteral("encType"), file.encType ? QString::number(*file.encType) : QStringLiteral("null")}};
}

void ImageWithRetry::widthSettled(int width) {
  if (shownWidth_ != 0 && width != shownWidth_) {
    // Another width: a new view key, and the picture again from the cache at that width.
    shownWidth_ = width;
    // The cache key "12-34-5" at width 400 gives the image key "12-34-5400.0".
    imageKey_ = cacheKey_ + QString::number(double(shownWidth_), 'f', 1);
    fetch();
  }
}

void ImageWithRetry::fetch() {
  const QString url = file_.url.value_or(QString());
  if (url.isEmpty()) return;
  if (stream_) stream_->cancel();
  logger().debug(url);
  showProgress(std::nullopt);
  FileStream* stream = cache_.getFileStream(url, cacheKey_, httpHeaders_);
  stream_ = stream;
  connect(stream, &FileStream::progress, this, [this](const DownloadProgress& p) {
    // 300 of 1200 shows 0.25; a missing or zero total, or one already exceeded, gives progress
    // without a fraction.
    if (p.totalSize && *p.totalSize > 0 && p.downloaded <= *p.totalSize) {
      showProgress(double(p.downloaded) / double(*p.totalSize));
    } else {
      showProgress(std::nullopt);
    }
  });
  connect(stream, &FileStream::file, this, [this](const CachedFileInfo& f) { showFile(f.path, false); });
  connect(stream, &FileStream::failed, this, &ImageWithRetry::onFailure);
}

void ImageWithRetry::onFailure(const CacheFailure& failure) {
  const bool transport = failure.kind == CacheFailure::Kind::client || failure.kind == CacheFailure::Kind::socket;
  if (!transport) {
    showError(QStringLiteral("图片加载失败"), false);
    return;
  }
  // The count never goes back to 0, so the automatic retry happens only if no retry came before
  // it, the button's included. A client failure retries at once, a socket failure after a pause.
  if (retryCount_ > 0) {
    showError(QStringLiteral("网络错误") + QString::number(entryIndex_), true);
    return;
  }
  showError(QString(), false);
  if (failure.kind == CacheFailure::Kind::client) {
    onRetry();
  } else {
    QTimer::singleShot(platform::Clock::timerMs(kSocketRetryMs), this, &ImageWithRetry::onRetry);
  }
}

void ImageWithRetry::onDecodeFailed(DecodeResult::Failure) {
  // A cached file that does not decode would break this page for good: drop it,
  // so that the retry fetches it again.
  cache_.removeFile(cacheKey_);
  showError(QStringLiteral("图片加载失败"), true);
}

void ImageWithRetry::onRetry() {
  // Counted before the fetch, so that a failure of this attempt finds a count above 0 and does not
  // start another automatic retry.
  ++retryCount_;
  cache_.removeFile(cacheKey_);
  imageKey_ = cacheKey_ + QString::number(retryCount_);
  fetch();
}
