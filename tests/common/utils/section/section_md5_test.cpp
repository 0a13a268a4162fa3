/*
 * Checks how a chapter's text is cut into signed pieces and how the records are found again by
 * offset and by sign text. The table tests flatten the offset index into pairs and compare keys,
 * signs and order with fixed digests. A key is the UTF-16 offset just past a piece's last
 * non-blank character, or the piece's start when it is blank. The chapter's own record, under key
 * -1, closes both indexes. Separate cases pin the UTF-8 bytes that are hashed.
 */
#include "common/utils/section/section_md5.h"
#include "common/utils/section/md5_utils.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Digests computed once outside this code (python3 hashlib over the UTF-8
// bytes), so that an encoder fault cannot hide behind a matching expectation.
constexpr const char* kEmpty = "d41d8cd98f00b204e9800998ecf8427e";
constexpr const char* kFirst = "b8d3504de999e98c4d188ab036f527ae";   // 第一段
constexpr const char* kSecond = "0d8ce32a317a8a6e41b52eeb527560f8";  // 第二段
constexpr const char* kAb = "187ef4436122d1cc2f40dc2b92f0eba0";
constexpr const char* kCd = "6865aeb3a9ed28f9a79ec454b259e5d0";
constexpr const char* kBody = "58378f0dcab630975bc4324f9d06cb0e";  // 正文
constexpr const char* kX = "9dd4e461268c8034f5c8564e155c67a6";
constexpr const char* kHello = "5d41402abc4b2a76b9719d911017c592";
constexpr const char* kLoneHigh = "ff6405018d5ab2642e35fdba389b7c51";  // a U+FFFD b
constexpr const char* kLoneLow = "6a562d4283b2cda585dfb7d9a28fafec";   // U+FFFD z
constexpr const char* kC = "4a8a08f09d37b73795649038408b5f33";
constexpr const char* kEmoji = "1cced149ab462792851f167cfed9e600";  // 😀 end
constexpr const char* kA = "0cc175b9c0f1b6a831c399e269772661";
constexpr const char* kB = "92eb5ffee6ae2fec3ad71c777531578f";

using Keyed = std::vector<std::pair<int, QString>>;

// Keeps the iteration order of the index, so comparing the result checks order too: with -1
// expected last, an index sorted by key would fail.
Keyed pieces(const SectionSignCaches& caches) {
  Keyed out;
  for (const auto& [key, sign] : caches.indexMapping) out.emplace_back(key, sign->sign);
  return out;
}

// The prefix repeats the arguments "7" and "12" of the table test below, so both places must
// change together.
QString sign(const char* digest) { return QStringLiteral("7_12_") + QLatin1String(digest); }

}  // namespace

TEST(SectionMd5Utils, SignsEveryPieceBetweenLineFeeds) {
  struct Case {
    const char* name;
    QString text;
    Keyed expected;  // without the chapter's own sign, which always comes last
  };
  const QChar feff(0xFEFF);
  const QChar ideographic(0x3000);
  // In the ideographic case 正文 covers offsets 2 and 3, so its key is 4 although the line feed
  // stands at 6, and x at offset 7 gets key 8. Blanks at both ends stay out of the digest, but
  // leading ones still count in the offset. A text without a line feed yields the chapter record
  // alone, and a lone carriage return does not split it.
  const Case cases[] = {
      {"plain", QStringLiteral("第一段\n第二段"), {{3, sign(kFirst)}, {7, sign(kSecond)}}},
      {"carriage returns", QStringLiteral("ab\r\ncd\r\n"), {{2, sign(kAb)}, {6, sign(kCd)}, {8, sign(kEmpty)}}},
      {"ideographic indent and trailing blanks",
       QString(ideographic) + ideographic + QStringLiteral("正文  \nx"),
       {{4, sign(kBody)}, {8, sign(kX)}}},
      {"byte-order mark",
       QString(feff) + QStringLiteral("hello") + feff + QStringLiteral("\nx"),
       {{6, sign(kHello)}, {9, sign(kX)}}},
      {"lone high surrogate",
       QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b\nc"),
       {{3, sign(kLoneHigh)}, {5, sign(kC)}}},
      {"lone low surrogate", QString(QChar(0xDC00)) + QStringLiteral("z\n"), {{2, sign(kLoneLow)}, {3, sign(kEmpty)}}},
      {"pair outside the basic plane", QStringLiteral("😀 end\n"), {{6, sign(kEmoji)}, {7, sign(kEmpty)}}},
      {"empty last piece", QStringLiteral("x\n"), {{1, sign(kX)}, {2, sign(kEmpty)}}},
      {"two line feeds", QStringLiteral("a\n\nb"), {{1, sign(kA)}, {2, sign(kEmpty)}, {4, sign(kB)}}},
      {"blank piece", QStringLiteral("a\n \t\nb"), {{1, sign(kA)}, {2, sign(kEmpty)}, {6, sign(kB)}}},
      {"no line feed", QStringLiteral("第一段\r第二段"), {}},
      {"empty text", QString(), {}},
  };
  for (const Case& c : cases) {
    const SectionSignCaches caches = SectionMd5Utils::getSectionSig(c.text, QStringLiteral("7"), QStringLiteral("12"));
    Keyed expected = c.expected;
    expected.emplace_back(-1, QStringLiteral("7_12"));
    EXPECT_EQ(pieces(caches), expected) << c.name;
    // Both indexes must hold the same chapter object, not equal copies.
    ASSERT_EQ(caches.signAt(-1).get(), caches.signMapping.find(QStringLiteral("7_12"))->get()) << c.name;
    // Sorted by text, "7_12" would precede the longer "7_12_" signs, so finding it last shows
    // insertion order.
    EXPECT_EQ(std::prev(caches.signMapping.end())->first, QStringLiteral("7_12")) << c.name;
    for (const auto& [key, s] : caches.indexMapping) EXPECT_EQ(s->num, 0) << c.name;
  }
}

TEST(SectionMd5Utils, CarriageReturnsChangeOnlyTheKeys) {
  const auto lf = SectionMd5Utils::getSectionSig(QStringLiteral("一\n二\n三"), "b", "c");
  const auto crlf = SectionMd5Utils::getSectionSig(QStringLiteral("一\r\n二\r\n三"), "b", "c");
  Keyed a = pieces(lf), b = pieces(crlf);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].second, b[i].second);
    if (a[i].first != -1) {
      // The keys are 1, 3, 5 with line feeds and 1, 4, 7 with carriage returns, which differ by 0,
      // 1, 2. The chapter is left out because its key is -1 in both.
      EXPECT_EQ(b[i].first - a[i].first, int(i));  // one more \r before each later piece
    }
  }
}

TEST(SectionMd5Utils, SameTextSharesOneSignTextButKeepsARecordPerPiece) {
  const SectionSignCaches caches = SectionMd5Utils::getSectionSig(QStringLiteral("同\n别\n同\n\n"), "b", "c");
  // Pieces 同(1) 别(3) 同(5) ""(6) ""(7), then the chapter.
  ASSERT_EQ(caches.indexMapping.size(), 6u);
  ASSERT_EQ(caches.signMapping.size(), 4u);  // 同, 别, "", chapter
  const SectionSignPtr first = caches.signAt(1);
  const SectionSignPtr last = caches.signAt(5);
  EXPECT_EQ(first->sign, last->sign);
  EXPECT_NE(first.get(), last.get());
  // A count delivered by sign text reaches the last paragraph of that text.
  (*caches.signMapping.find(first->sign))->num = 4;
  EXPECT_EQ(last->num, 4);
  EXPECT_EQ(first->num, 0);
  // The sign text keeps the place of its first occurrence.
  EXPECT_EQ(caches.signMapping.begin()->first, first->sign);
  // Offset 2 is where 别 starts. Only exact end offsets are keys, so the lookup does not fall back
  // to the nearest piece.
  EXPECT_EQ(caches.signAt(2), nullptr);
}

TEST(SectionMd5Utils, ChapterSign) {
  EXPECT_EQ(SectionMd5Utils::getChapterSing("9", "33"), QStringLiteral("9_33"));
  const SectionSignPtr chapter = SectionMd5Utils::initChapter("9", "33");
  EXPECT_EQ(chapter->sign, QStringLiteral("9_33"));
  EXPECT_EQ(chapter->num, 0);
}

TEST(Md5Utils, EncodesUtf8WithReplacementForLoneSurrogates) {
  EXPECT_EQ(Md5Utils::md5(u""), QLatin1String(kEmpty));
  EXPECT_EQ(Md5Utils::md5(u"hello"), QLatin1String(kHello));
  EXPECT_EQ(Md5Utils::utf8(u"正"), QByteArray("\xe6\xad\xa3"));
  EXPECT_EQ(Md5Utils::utf8(u"😀"), QByteArray("\xf0\x9f\x98\x80"));
  // A high surrogate at the very end, and a low one before a high one.
  EXPECT_EQ(Md5Utils::utf8(QString(QChar(0xD83D))), QByteArray("\xef\xbf\xbd"));
  // A pair counts only as high then low, so here each half is replaced on its own: twice three
  // bytes.
  const QString swapped = QString(QChar(0xDE00)) + QChar(0xD83D);
  EXPECT_EQ(Md5Utils::utf8(swapped), QByteArray("\xef\xbf\xbd\xef\xbf\xbd"));
}
