// The error face of a comic page reads on the ground it lies on: white when scrolled,
// the reader's dark ground when paged.

#include "pages/comic/widgets/page_picture.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>

namespace {

class ErrorPicture final : public PagePicture {
 public:
  using PagePicture::PagePicture;
  void fail(const QString& text) { showError(text, false); }

 protected:
  void onDecodeFailed(DecodeResult::Failure) override {}
};

// WCAG's contrast of two colours, 1 to 21.
double contrast(QColor a, QColor b) {
  const auto luminance = [](QColor c) {
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(PagePicture, TheErrorTextStandsOutFromTheGroundOfEachAxis) {
  struct Case {
    PagePicture::Axis axis;
    QColor ground;
  };
  for (const Case& c : {Case{PagePicture::Axis::vertical, Qt::white}, Case{PagePicture::Axis::horizontal, QColor(0x1A, 0x1A, 0x1A)}}) {
    ErrorPicture picture(c.axis, 1.0);
    picture.resize(375, 400);
    picture.fail(QStringLiteral("网络错误12"));
    QImage shown(picture.size(), QImage::Format_RGB32);
    shown.fill(c.ground);
    picture.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
    // The text's strongest ink against the ground.
    double best = 1;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) best = std::max(best, contrast(shown.pixelColor(x, y), c.ground));
    EXPECT_GE(best, 4.5) << (c.axis == PagePicture::Axis::vertical ? "scrolled" : "paged");
  }
}

}  // namespace
