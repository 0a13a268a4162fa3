#include "platform/qr_code.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

using platform::QrCode;

// The 7 x 7 finder pattern whose top left module is (x, y): dark ring, light ring, dark 3 x 3 core.
bool hasFinderAt(const QrCode& code, int x0, int y0) {
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 7; ++x) {
      const int ring = std::max(std::abs(x - 3), std::abs(y - 3));
      if (code.isDark(x0 + x, y0 + y) != (ring != 2)) return false;
    }
  }
  return true;
}

TEST(QrCode, TakesTheSmallestVersionThatHoldsTheBytes) {
  // Byte mode at level L holds 17 bytes in version 1, 32 in version 2, 53 in version 3, 2953 in version 40.
  const std::pair<int, std::optional<int>> cases[] = {
      {1, 21}, {17, 21}, {18, 25}, {32, 25}, {33, 29}, {2953, 177}, {2954, std::nullopt},
  };
  for (const auto& [length, side] : cases) {
    const std::optional<QrCode> code = QrCode::encode(QByteArray(length, 'a'));
    ASSERT_EQ(code.has_value(), side.has_value()) << length;
    if (!code) continue;
    EXPECT_EQ(code->size(), *side) << length;
    EXPECT_TRUE(hasFinderAt(*code, 0, 0)) << length;
    EXPECT_TRUE(hasFinderAt(*code, code->size() - 7, 0)) << length;
    EXPECT_TRUE(hasFinderAt(*code, 0, code->size() - 7)) << length;
    for (int i = 8; i < code->size() - 8; ++i) EXPECT_EQ(code->isDark(i, 6), i % 2 == 0) << "timing row at " << i;
  }
}

TEST(QrCode, DifferentTextsGiveDifferentModules) {
  const auto a = QrCode::encode("https://web.example/detailspage?id=12");
  const auto b = QrCode::encode("https://web.example/detailspage?id=13");
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->size(), b->size());
  int differing = 0;
  for (int y = 0; y < a->size(); ++y)
    for (int x = 0; x < a->size(); ++x) differing += a->isDark(x, y) != b->isDark(x, y);
  EXPECT_GT(differing, 0);
}

TEST(QrCode, PaintsEveryModuleOnWholePixelsWithoutSeams) {
  const auto code = QrCode::encode("detailspage?id=12");
  ASSERT_TRUE(code);
  // 100 px over 21 modules: modules of 4 and 5 px, edges rounded to whole pixels.
  QImage image(110, 110, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    code->paint(p, QRectF(5, 5, 100, 100));
  }
  const auto edge = [&](int i) { return 5 + static_cast<int>(std::lround(100.0 * i / code->size())); };
  for (int y = 0; y < code->size(); ++y) {
    for (int x = 0; x < code->size(); ++x) {
      const QColor expected = code->isDark(x, y) ? Qt::black : Qt::white;
      // Every pixel of the module, corners included: a seam would leave a light pixel in a dark run.
      for (int py = edge(y); py < edge(y + 1); ++py)
        for (int px = edge(x); px < edge(x + 1); ++px)
          ASSERT_EQ(image.pixelColor(px, py), expected) << "module " << x << "," << y << " pixel " << px << "," << py;
    }
  }
  EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white)) << "nothing outside the target";
  EXPECT_EQ(image.pixelColor(107, 107), QColor(Qt::white));
}

}  // namespace
