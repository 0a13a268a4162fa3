// The error face of a comic page reads on the ground it lies on: white when scrolled,
// the reader's dark ground when paged. A tall strip shows all of itself at once.

#include "pages/comic/widgets/page_picture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>

#include "pages/comic/picture_match.h"
#include "support/async.h"

#include <algorithm>

namespace {

class ErrorPicture final : public PagePicture {
 public:
  using PagePicture::PagePicture;
  void fail(const QString& text, bool retry = false) { showError(text, retry); }

 protected:
  void onDecodeFailed(DecodeResult::Failure) override {}
};

class FilePicture final : public PagePicture {
 public:
  using PagePicture::PagePicture;
  void show(const QString& path) { showFile(path, false); }
  bool failed = false;

 protected:
  void onDecodeFailed(DecodeResult::Failure) override { failed = true; }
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
  for (const Case& c :
       {Case{PagePicture::Axis::vertical, Qt::white}, Case{PagePicture::Axis::horizontal, QColor(0x1A, 0x1A, 0x1A)}}) {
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

// The face with its text and "点击重试" fits the page's box, whatever its height: a wide,
// low page (720 x 300 at the design width is 156 high) still shows the whole button
// under the icon and the text, and a press on the button is the button's.
TEST(PagePicture, TheRetryFaceFitsLowPages) {
  for (const int height : {400, 180, 156, 110, 84}) {
    SCOPED_TRACE(height);
    ErrorPicture picture(PagePicture::Axis::vertical, height / 375.0);
    picture.resize(375, height);
    picture.fail(QStringLiteral("网络错误12"), true);
    ASSERT_TRUE(picture.hasRetryButton());
    const QRect box = picture.rect();
    const ErrorFaceLayout face = picture.errorFace();
    const QRect button = picture.retryButton()->geometry();
    EXPECT_TRUE(box.contains(button)) << "the button whole inside the page";
    EXPECT_EQ(button.topLeft(), face.button.topLeft().toPoint());
    EXPECT_GE(face.icon.height(), ErrorFaceLayout::kMinIcon);
    EXPECT_GE(face.icon.top(), 0);
    EXPECT_LE(face.icon.bottom(), face.text.top() + 0.5) << "the text under the icon";
    EXPECT_LE(face.text.bottom(), button.top() + 0.5) << "the button under the text";
    EXPECT_EQ(picture.childAt(button.center()), picture.retryButton());
    if (height >= 180) {
      EXPECT_EQ(face.icon.height(), PagePicture::kIconBox) << "room enough: the icon whole";
    }
  }
}

TEST(PagePicture, ATallStripShowsAllOfItselfAtOnceAndItsBandsInTheirPlaces) {
  // Six stripes of distinct colours down a strip of 400 x 12000, shown narrower
  // than its file and wider (then decoded at its natural width).
  const QColor stripes[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta, Qt::cyan};
  QImage strip(400, 12000, QImage::Format_RGB32);
  {
    QPainter p(&strip);
    for (int i = 0; i < 6; ++i) p.fillRect(0, i * 2000, 400, 2000, stripes[i]);
  }
  QTemporaryDir dir;
  const QString path = dir.filePath("strip.png");
  ASSERT_TRUE(strip.save(path));

  for (const int width : {375, 600}) {
    QWidget host;
    host.resize(width, 812);
    auto* picture = new FilePicture(PagePicture::Axis::vertical, 30.0, &host);
    picture->resize(width, picture->heightForWidth(width));
    host.show();
    picture->show(path);
    // The first band may show before the small picture of the whole strip; then that comes.
    ASSERT_TRUE(testing_support::spinUntil([&] { return picture->hasPreview() || picture->failed; }));
    ASSERT_FALSE(picture->failed);
    ASSERT_EQ(picture->face(), PagePicture::Face::image);
    ASSERT_TRUE(picture->isBanded());
    // The colour painted in the middle of stripe i.
    const auto shownAt = [&](int i) {
      const int middle = (2 * i + 1) * picture->height() / 12;
      QImage shown(picture->width(), 40, QImage::Format_RGB32);
      shown.fill(Qt::white);
      picture->render(&shown, QPoint(), QRegion(0, middle - 20, picture->width(), 40), QWidget::DrawChildren);
      return shown.pixelColor(shown.width() / 2, 20);
    };
    // Down the strip, where no band has been asked for yet: each place shows its own colour.
    for (int i = 0; i < 6; ++i) {
      const QColor c = shownAt(i);
      EXPECT_LT(comic_test::colourDistance(c, stripes[i]), 60)
          << width << " wide, before its bands: stripe " << i << " shows " << c.name().toStdString();
    }
    // Once the bands of a place have come, they show the same.
    for (int i = 0; i < 6; ++i) {
      QColor c;
      ASSERT_TRUE(testing_support::spinUntil([&] {
        c = shownAt(i);
        return picture->decodedBandCount() > 0 && picture->decodedBandCount() == picture->wantedBandCount();
      }));
      EXPECT_LT(comic_test::colourDistance(c, stripes[i]), 60)
          << width << " wide, in bands: stripe " << i << " shows " << c.name().toStdString();
    }
  }
}

}  // namespace
