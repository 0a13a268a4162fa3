#pragma once
// The files of one chapter, the request for them and the screen description it carries.

#include <QSizeF>

#include "data/entities/wire/record.h"

struct ScreenParamsVo {
  std::optional<double> logicalWidth;
  std::optional<double> logicalHeight;
  std::optional<double> devicePixelRatio;
  std::optional<QString> imageFormat;
  std::optional<bool> thumbnail;

  // The client's first window: its logical size and pixel ratio, "webp", no
  // thumbnail. Before a window shows, the primary screen. Interface thread only.
  static ScreenParamsVo global();
  // The same from a view's physical size in device pixels and its pixel ratio.
  static ScreenParamsVo ofView(QSizeF physicalSize, double devicePixelRatio);

  // "logicalWidth", "logicalHeight" as texts with one decimal, "devicePixelRatio"
  // as text with two, "displayRatio" always null, "thumbnail", "imageFormat".
  wire::Json toJson() const;

  friend bool operator==(const ScreenParamsVo&, const ScreenParamsVo&) = default;
};

struct ObtainingResourcesRequest {
  std::optional<QString> bookId;
  std::optional<QString> chapterId;
  std::optional<qint64> autoPurchases;  // 1 automatic purchase on, else 0; written as 0 when empty
  std::optional<ScreenParamsVo> screenParamsVO;

  wire::Json toJson() const;  // "bookId", "chapterId", "autoPurchases", "screenParamsVO"
};

// One file of a chapter.
struct ObtainingResourcesResponse {
  std::optional<QString> url;  // absolute URL; a file path when ifDownloaded
  std::optional<qint64> sort;
  qint64 height = 0;  // required
  qint64 width = 0;   // required
  std::optional<QString> fileName;
  std::optional<qint64> encType;  // 1: image bytes scrambled in transport
  std::optional<qint64> size;
  std::optional<qint64> mediaType;  // 0 image, 1 text, 2 audio, 3 PDF
  // Local: made from downloaded or imported rows. No key fills it.
  bool ifDownloaded = false;

  static wire::Decoded<ObtainingResourcesResponse> fromJson(const wire::Json& json);  // fails on null
  static wire::Decoded<QList<ObtainingResourcesResponse>> listFromJson(const wire::Json& list);

  friend bool operator==(const ObtainingResourcesResponse&, const ObtainingResourcesResponse&) = default;
};
