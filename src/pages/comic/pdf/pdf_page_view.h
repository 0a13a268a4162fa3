#pragma once
// One page of a chapter's PDF document, rendered off the interface thread at
// the size it is shown at (at most 300 dots per inch, and within the pixel
// budget). It holds the document, so the document stays open while it shows.

#include "pages/comic/widgets/page_picture.h"

#include <memory>

class PdfDocumentWrap;

class PdfPageView : public PagePicture {
  Q_OBJECT

 public:
  static constexpr double kMaxDpi = 300;

  // `page` is 1-based.
  PdfPageView(std::shared_ptr<PdfDocumentWrap> document, int page, Axis axis, QWidget* parent = nullptr);

  int page() const { return page_; }
  // The pixel size a page of `points` is rendered at for `shownWidthPx`; empty
  // for a page too large to draw.
  static QSize renderSize(QSizeF points, int shownWidthPx, int shownHeightPx);

 protected:
  void widthSettled(int width) override;
  void paintEvent(QPaintEvent* event) override;
  void onDecodeFailed(DecodeResult::Failure) override {}

 private:
  QCoro::Task<> render();

  std::shared_ptr<PdfDocumentWrap> document_;
  int page_;
  QSize renderedFor_;
};
