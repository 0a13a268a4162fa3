#pragma once
// A comic page from a downloaded or imported chapter: read from its file,
// unscrambled in memory when its encType is 1 (the file stays as it is), with
// the broken-image face on any failure and no retry.

#include "data/entities/obtaining_resources.h"
#include "pages/comic/widgets/page_picture.h"

class LocalImage : public PagePicture {
  Q_OBJECT

 public:
  // `chapterFolder`: the only folder the file may be in; "" (not computed) refuses it.
  LocalImage(ObtainingResourcesResponse file, Axis axis, QString chapterFolder, QWidget* parent = nullptr);

 protected:
  void widthSettled(int width) override;
  void onDecodeFailed(DecodeResult::Failure failure) override;

 private:
  void load();

  ObtainingResourcesResponse file_;
  QString chapterFolder_;
  int shownWidth_ = 0;
};
