/*
 * Runs tables of inputs through a tolerant comparison of doubles and through the cutting of long
 * text into pieces.
 */
#include "common/utils/tools/double_utils.h"
#include "platform/string_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(DoubleUtils, ComparesWithinTheTolerance) {
  struct Case {
    double a, b;
    int expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A gap of 1e-11 counts as equal and one of 2e-10 does not, so the tolerance lies between them.
  // NaN gives -1 on either side, so swapping the arguments does not flip the sign there.
  const Case cases[] = {
      {1.0, 1.00000000001, 0}, {1.00000000001, 1.0, 0}, {1.0, 1.0 + 2e-10, -1}, {1.0 + 2e-10, 1.0, 1},
      {-3.0, 2.0, -1},         {nan, 1.0, -1},          {1.0, nan, -1},         {0.0, -0.0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(DoubleUtils::compare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(StringUtils, SplitsIntoPiecesOfAHundredThousandUnits) {
  struct Case {
    qsizetype length;
    std::vector<qsizetype> pieces;
  };
  const Case cases[] = {
      {0, {}}, {1, {1}}, {100000, {100000}}, {100001, {100000, 1}}, {250000, {100000, 100000, 50000}}};
  for (const Case& c : cases) {
    const QStringList pieces = StringUtils::splitString(QString(c.length, QChar(u'字')));
    std::vector<qsizetype> sizes;
    for (const QString& p : pieces) sizes.push_back(p.size());
    EXPECT_EQ(sizes, c.pieces) << c.length;
  }
}

TEST(StringUtils, NeverCutsASurrogatePair) {
  // "𝄞" is two UTF-16 units; place it across the first boundary.
  QString text(99999, QChar(u'a'));
  text += QString::fromUtf8("\xF0\x9D\x84\x9E");
  text += QString(10, QChar(u'b'));
  const QStringList pieces = StringUtils::splitString(text);
  // The cut moves back by one unit: the first piece stops at 99999 and the second holds the pair
  // and the ten letters, 12 units.
  ASSERT_EQ(pieces.size(), 2);
  EXPECT_EQ(pieces[0].size(), 99999);
  EXPECT_TRUE(pieces[1].at(0).isHighSurrogate());
  EXPECT_EQ(pieces.join(QString()), text);
}
