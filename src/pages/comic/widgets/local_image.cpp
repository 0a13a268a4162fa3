/*
 * Shows a comic page from a file in its chapter folder, loading it from a zero timer and again at
 * each new width. A path outside the folder or a file that does not decode ends in an error
 * without text.
 */
#include "pages/comic/widgets/local_image.h"

#include "common/utils/file/chapter_folder.h"
#include "platform/logger.h"

#include <QTimer>

LocalImage::LocalImage(ObtainingResourcesResponse file, Axis axis, QString chapterFolder, QWidget* parent)
    : PagePicture(axis, axis == Axis::vertical ? aspectOf(double(file.width), double(file.height)) : std::nullopt,
                  parent),
      file_(std::move(file)),
      chapterFolder_(std::move(chapterFolder)) {
  QTimer::singleShot(0, this, [this] {
    if (shownWidth_ == 0) {
      shownWidth_ = width();
      load();
    }
  });
}

void LocalImage::load() {
  const QString path = file_.url.value_or(QString());
  logger().debug(path);
  // The check comes before showFile, so a refused path is never handed on for reading.
  if (!ChapterFolder::holds(chapterFolder_, path)) {
    showError(QString(), false);
    return;
  }
  // The flag is true for encType 1 alone; a missing encType gives false.
  showFile(path, file_.encType && *file_.encType == 1);
}

void LocalImage::widthSettled(int width) {
  if (shownWidth_ != 0 && width != shownWidth_) {
    shownWidth_ = width;
    load();
  }
}

void LocalImage::onDecodeFailed(DecodeResult::Failure) { showError(QString(), false); }
