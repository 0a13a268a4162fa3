#include "pages/text/text_line_painter.h"

#include "common/utils/list/text_cache_item.h"
#include "common/utils/turn/text/data2_paragraphs.h"
#include "common/utils/turn/text/paragraphs.h"
#include "pages/text/fx_item.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

const QSize kBox(400, 60);

struct Case {
  const char* name;
  TextStyle style;
};

// Each style changes one thing that shows on the glyphs.
const Case kCases[] = {
    {"plain", {.fontSize = 20.0}},
    {"bold", {.fontSize = 20.0, .fontWeight = 700}},
    {"bigger", {.fontSize = 26.0}},
    {"underlined", {.fontSize = 20.0, .underline = true}},
    {"spaced", {.fontSize = 20.0, .letterSpacing = 4.0}},
    {"red", {.fontSize = 20.0, .color = QColor(Qt::red)}},
};

QImage painted(const Line& line, const TextStyle& style) {
  QImage image(kBox, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  TextLinePainter::paint(painter, line, style, 0, 0, kBox.height());
  return image;
}

// Styles painted one after another each keep their own look, however often
// and in whatever order they come: what a paint keeps from the one before
// never shows in the next.
TEST(TextLinePainterTest, EachStyleLooksTheSameWhateverWasPaintedBefore) {
  TextCacheItem item(0, QStringLiteral("第一章"), QStringLiteral("12"), QStringLiteral("7"), std::nullopt);
  item.data = QStringLiteral("Reading on 读下去");
  const TextStyle base{.fontSize = 20.0};
  const StrutStyle strut{.fontSize = 20.0, .height = 1.0, .leading = 1.0, .forceStrutHeight = true};
  item.pages = Data2Paragraphs::getSplittedText(item, QSizeF(kBox.width(), 400), base, strut);
  ASSERT_FALSE(item.pages.empty());
  const std::vector<Line*> lines = item.pages.front()->lines();
  ASSERT_FALSE(lines.empty());
  const Line& line = *lines.front();

  std::vector<QImage> first;
  for (const Case& c : kCases) first.push_back(painted(line, c.style));
  for (std::size_t i = std::size(kCases); i-- > 0;) {
    EXPECT_EQ(painted(line, kCases[i].style), first[i]) << kCases[i].name << " painted again";
  }
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    for (std::size_t j = i + 1; j < std::size(kCases); ++j) {
      EXPECT_NE(first[i], first[j]) << kCases[i].name << " looks like " << kCases[j].name;
    }
  }
}

// The page's chapter name at its top left, Latin with Chinese ("山行记_0.txt"): its box
// is as high as the line, so the underscore in the descent is drawn whole, as it is
// drawn where nothing clips it.
TEST(TextLinePainterTest, ThePagesChapterNameKeepsItsDescentWhole) {
  const QString name = QStringLiteral("山行记_0.txt");
  const auto lowestInk = [](const QImage& image) {
    int lowest = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < FxItem::kCaptionSide + FxItem::kNameWidth; ++x)
        if (qGray(image.pixel(x, y)) < 160) lowest = y;
    return lowest;
  };
  QImage caption(375, 80, QImage::Format_ARGB32_Premultiplied);
  caption.fill(Qt::white);
  {
    QPainter painter(&caption);
    FxItem::paintCaptions(painter, caption.width(), QStringLiteral("1/3"), name);
  }
  QImage unclipped(caption.size(), QImage::Format_ARGB32_Premultiplied);
  unclipped.fill(Qt::white);
  {
    QPainter painter(&unclipped);
    QFont font = painter.font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(QColor(0x33, 0x33, 0x33));
    painter.drawText(QRectF(FxItem::kCaptionSide, FxItem::kCaptionTop, FxItem::kNameWidth, 60),
                     Qt::AlignLeft | Qt::AlignTop, name);
  }
  ASSERT_GT(lowestInk(unclipped), FxItem::kCaptionTop);
  EXPECT_EQ(lowestInk(caption), lowestInk(unclipped)) << "the descent is cut";
}

}  // namespace
