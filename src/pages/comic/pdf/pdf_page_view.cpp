/*
 * Shows one PDF page as a picture: the page's proportions go to the base class at once, and the
 * image follows from a thread pool. The first render is queued by the constructor, and a later one
 * starts when the width settles at another value. Each render picks its pixel size from the
 * widget's size, the resolution limit and the pixel budget.
 */
#include "pages/comic/pdf/pdf_page_view.h"

#include "pages/comic/cache/comic_image_decoder.h"
#include "pages/comic/pdf/pdf_document_wrap.h"
#include "platform/pdf_engine.h"

#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QResizeEvent>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <cmath>

namespace {
std::optional<double> pdfPageAspect(const std::shared_ptr<PdfDocumentWrap>& document, int page) {
  const QSizeF size = document ? document->pageSize(page) : QSizeF();
  return PagePicture::aspectOf(size.width(), size.height());
}
}  // namespace

// The base class is initialised before document_, so pdfPageAspect() still sees the parameter
// before it is moved from.
PdfPageView::PdfPageView(std::shared_ptr<PdfDocumentWrap> document, int page, Axis axis, QWidget* parent)
    : PagePicture(axis, pdfPageAspect(document, page), parent), document_(std::move(document)), page_(page) {
  // Runs from the event loop, after the constructor is done and the parent has had a chance to
  // give the view its size.
  QTimer::singleShot(0, this, [this] { render(); });
}

// The smallest scale wins. A page of 600 x 800 points shown 1200 pixels wide gets scale 2, so 1200
// x 1600; a shown height of 800 lowers it to 600 x 800. At 3000 pixels wide the scale would be 5,
// but 300 / 72 caps it at about 4.17, giving 2500 x 3333.
QSize PdfPageView::renderSize(QSizeF points, int shownWidthPx, int shownHeightPx) {
  // Written as negated comparisons so that a NaN size is refused too.
  if (!(points.width() > 0) || !(points.height() > 0) || points.width() > PdfDocumentWrap::kMaxPagePoints ||
      points.height() > PdfDocumentWrap::kMaxPagePoints)
    return {};
  const double most = kMaxDpi / 72.0;
  double scale = std::min(most, double(shownWidthPx) / points.width());
  if (shownHeightPx > 0) scale = std::min(scale, double(shownHeightPx) / points.height());
  QSize size(std::max(1, int(std::lround(points.width() * scale))),
             std::max(1, int(std::lround(points.height() * scale))));
  const double pixels = double(size.width()) * size.height();
  if (pixels > ComicImageDecoder::kMaxDecodedPixels) {
    // The pixel count grows with the square of the scale, hence the root: four times the budget
    // halves both sides.
    const double f = std::sqrt(ComicImageDecoder::kMaxDecodedPixels / pixels);
    size = QSize(std::max(1, int(size.width() * f)), std::max(1, int(size.height() * f)));
  }
  return size;
}

void PdfPageView::widthSettled(int width) {
  // Before the first render renderedFor_ is empty, and the queued render will take the width of
  // its own moment.
  if (!renderedFor_.isEmpty() && width != renderedFor_.width()) render();
}

QCoro::Task<> PdfPageView::render() {
  QPointer<PdfPageView> self = this;
  std::shared_ptr<PdfDocumentWrap> document = document_;  // open until the render is done
  const double dpr = devicePixelRatioF();
  const bool vertical = hasHeightForWidth();
  const int shownW = std::max(1, int(std::lround(width() * dpr)));
  // In the vertical mode the height follows from the width, so 0 tells renderSize() to fit the
  // width alone.
  const int shownH = vertical ? 0 : int(std::lround(height() * dpr));
  // Noted before the wait, so that widthSettled() compares with the render under way and not with
  // the one before it.
  renderedFor_ = size();
  const QSize target = renderSize(document ? document->pageSize(page_) : QSizeF(), shownW, shownH);
  if (target.isEmpty() || !document || !document->document()) {
    showError(QString(), false);
    co_return;
  }
  QPdfDocument* pdf = document->document();
  const int index = page_ - 1;
  QFuture<QImage> work = QtConcurrent::run(QThreadPool::globalInstance(), [pdf, index, target] {
    return platform::PdfEngine::renderOnPaper(*pdf, index, target);
  });
  QImage image = co_await work;
  // The view may have been deleted during the wait, so no member may be touched before this check.
  if (!self) co_return;
  if (image.isNull()) {
    showError(QString(), false);
    co_return;
  }
  showImage(std::move(image));
}

void PdfPageView::paintEvent(QPaintEvent* event) {
  if (hasHeightForWidth() && face() == Face::image) {
    // The page's shadow, black at 54 %, offset by (2, 2).
    QPainter p(this);
    p.fillRect(rect().translated(2, 2), QColor(0, 0, 0, 138));
  }
  PagePicture::paintEvent(event);
}
