// PDF chapters offscreen: opened from a file and from the sample service, pages
// rendered at the shown size within the budget, huge pages refused, and the
// document open for as long as a page view holds it.

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "catalogue.h"
#include "pages/comic/cache/comic_image_decoder.h"
#include "pages/comic/pdf/pdf_document_wrap.h"
#include "pages/comic/pdf/pdf_page_view.h"
#include "sample_service.h"
#include "support/async.h"
#include "support/real_files.h"

namespace {

using testing_support::await;
using testing_support::spinUntil;

TEST(PdfRenderSize, ShownWidthAtMost300DpiAndWithinTheBudget) {
  const QSizeF a4(595, 842);
  struct Case {
    QSizeF points;
    int width, height;
    QSize expected;
  } cases[] = {
      {a4, 750, 0, {750, 1061}},                  // the shown width
      {a4, 5000, 0, {2479, 3508}},                // no more than 300 dpi
      {a4, 750, 500, {353, 500}},                 // a page fits its box in the paged modes
      {{14000, 14000}, 100000, 0, {3464, 3464}},  // a big page within the pixel budget
      {{20000, 800}, 750, 0, {}},                 // declared beyond any page: refused
      {{0, 0}, 750, 0, {}},
  };
  for (const Case& c : cases) {
    const QSize size = PdfPageView::renderSize(c.points, c.width, c.height);
    EXPECT_EQ(size, c.expected) << c.points.width() << "x" << c.points.height();
    EXPECT_LE(qint64(size.width()) * size.height(), ComicImageDecoder::kMaxDecodedPixels);
  }
}

TEST(PdfPages, ADocumentFromTheServiceOpensAndItsPagesRenderAtTheShownWidth) {
  sample::SampleService service;
  ASSERT_TRUE(service.start());
  const QString url = QString::fromStdString(service.root("static")) + "files/1001/100103/100103.pdf";
  std::shared_ptr<PdfDocumentWrap> document = await(PdfDocumentWrap::openUri(url));
  ASSERT_TRUE(document);
  EXPECT_EQ(document->pageCount(), 3);
  EXPECT_THROW(await(PdfDocumentWrap::openUri(url + ".missing")), PdfOpenError);

  QWidget host;
  host.resize(375, 812);
  auto* layout = new QVBoxLayout(&host);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* first = new PdfPageView(document, 1, PagePicture::Axis::vertical);
  auto* third = new PdfPageView(document, 3, PagePicture::Axis::vertical);
  layout->addWidget(first);
  layout->addWidget(third);
  layout->addStretch();
  host.show();
  std::weak_ptr<PdfDocumentWrap> watched = document;
  document.reset();  // the views keep it open
  ASSERT_TRUE(spinUntil(
      [&] { return first->face() == PagePicture::Face::image && third->face() == PagePicture::Face::image; }));
  EXPECT_EQ(first->shownImage().width(), 375);
  EXPECT_EQ(first->height(), 531);  // 375 x 842 / 595
  EXPECT_FALSE(watched.expired());
  delete first;
  delete third;
  EXPECT_TRUE(watched.expired());
}

// A document of text only paints no page ground (QPdfWriter's, most text PDFs): served
// or from a file, its page shows opaque white paper under black text.
TEST(PdfPages, APageThatPaintsNoGroundIsShownOnWhitePaper) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("text.pdf"));
  ASSERT_TRUE(testing_support::writeTextOnlyPdf(path, {QStringLiteral("只有文字的一页")}));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::string bytes = file.readAll().toStdString();
  sample::SampleService service;
  service.onStatic("GET", "/text/*", [bytes](const httplib::Request&, httplib::Response& res) {
    res.set_content(bytes, "application/pdf");
  });
  ASSERT_TRUE(service.start());
  const QString url = QString::fromStdString(service.root("static")) + "text/text.pdf";
  struct Case {
    const char* how;
    std::shared_ptr<PdfDocumentWrap> document;
  };
  const Case cases[] = {{"served", await(PdfDocumentWrap::openUri(url))},
                        {"from a file", PdfDocumentWrap::openFile(path)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ASSERT_TRUE(c.document);
    QWidget host;
    host.resize(375, 812);
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new PdfPageView(c.document, 1, PagePicture::Axis::vertical);
    layout->addWidget(view);
    layout->addStretch();
    host.show();
    ASSERT_TRUE(spinUntil([&] { return view->face() == PagePicture::Face::image; }));
    const QImage page = view->shownImage();
    EXPECT_FALSE(page.hasAlphaChannel());
    EXPECT_EQ(page.pixelColor(2, 2), QColor(Qt::white));
    int darkest = 255;
    for (int y = 0; y < page.height(); y += 2)
      for (int x = 0; x < page.width(); x += 2) darkest = std::min(darkest, qGray(page.pixel(x, y)));
    EXPECT_LT(darkest, 128) << "its text is drawn";
  }
}

TEST(PdfPages, AMissingFileDoesNotOpen) {
  QTemporaryDir dir;
  EXPECT_THROW(PdfDocumentWrap::openFile(dir.filePath("none.pdf")), PdfOpenError);
}

}  // namespace
