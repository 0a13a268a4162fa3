#pragma once
// An online comic page: fetched through the comic image cache under its key,
// shown at the width it is given, with one automatic retry after a transport
// failure and a retry button after the next one or after a file that does not
// decode.

#include "data/entities/obtaining_resources.h"
#include "pages/comic/cache/my_web_helper.h"
#include "pages/comic/widgets/page_picture.h"

#include <QPointer>

class FileStream;
class MyCacheManager;

class ImageWithRetry : public PagePicture {
  Q_OBJECT

 public:
  static constexpr qint64 kSocketRetryMs = 500;

  // `keyPrefix`: book id, "-", chapter id. `height`: the laid-out height in the
  // vertical list when the file gives its size.
  ImageWithRetry(ObtainingResourcesResponse file, QString keyPrefix, Axis axis, int entryIndex, MyCacheManager& cache,
                 QWidget* parent = nullptr);
  ~ImageWithRetry() override;

  // key prefix, "-", the file's sort (or its name when it has none).
  static QString cacheKeyOf(const QString& keyPrefix, const ObtainingResourcesResponse& file);
  // {"encType": its text} unless encType is 0; "null" when the file has none.
  static CacheHeaders httpHeadersOf(const ObtainingResourcesResponse& file);

  QString cacheKey() const { return cacheKey_; }
  QString imageKey() const { return imageKey_; }
  int retryCount() const { return retryCount_; }

  // Fetches the file again (the button's action).
  void onRetry();

 protected:
  void widthSettled(int width) override;
  void onDecodeFailed(DecodeResult::Failure failure) override;

 private:
  void fetch();
  void onFailure(const CacheFailure& failure);

  ObtainingResourcesResponse file_;
  QString cacheKey_;
  QString imageKey_;
  CacheHeaders httpHeaders_;
  int entryIndex_;
  int retryCount_ = 0;
  int shownWidth_ = 0;
  MyCacheManager& cache_;
  QPointer<FileStream> stream_;
};
