/*
 * Checks the helpers that turn dates, durations, counts and JSON maps into text, and the rule that
 * tells local book ids from others. Tables pair each input with its exact output, including the
 * bounds where the form changes. The formatTime tests take the present from platform::Clock, the
 * clock formatTime itself reads, so they can move time forward instead of waiting.
 */
#include "common/utils/tools/counts.h"
#include "common/utils/tools/date_time_formatter.h"
#include "common/utils/tools/duration_utils.h"
#include "common/utils/tools/maps.h"
#include "data/entities/book_type.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <limits>

namespace {

TEST(DateTimeFormatter, FormatReplacesTheFieldsInOrder) {
  struct Case {
    QDateTime date;
    const char* pattern;
    const char* expected;
  };
  const QDateTime morning(QDate(2024, 3, 5), QTime(9, 7, 3));
  const QDateTime afternoon(QDate(1999, 12, 31), QTime(23, 59, 58));
  const QDateTime midnight(QDate(2024, 1, 1), QTime(0, 0, 0));
  // Case matters in the pattern: MM is the month (03) and mm the minute (07). The marker "a" only
  // appends AM or PM and leaves HH on 24 hours, so 23:59:58 PM is intended; noon counts as PM.
  const Case cases[] = {
      {morning, "yyyy-MM-dd HH:mm:ss", "2024-03-05 09:07:03"},
      {morning, "yyyyMMddHHmmss", "20240305090703"},
      {morning, "yyyy-MM-dd", "2024-03-05"},
      {morning, "HH:mm a", "09:07 AM"},
      {afternoon, "HH:mm:ss a", "23:59:58 PM"},
      {midnight, "dd/MM/yyyy HH a", "01/01/2024 00 AM"},
      {QDateTime(QDate(2024, 6, 1), QTime(12, 0)), "a", "PM"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateTimeFormatter::format(c.date, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.expected))
        << c.pattern;
  }
  // No date gives empty text, not an exception.
  EXPECT_EQ(DateTimeFormatter::format(std::nullopt, QStringLiteral("yyyy-MM-dd")), QString());
}

// Drops the fraction of a second, so a time read back from it is up to a second older than the
// original.
QString stamp(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
QString clockOf(const QDateTime& t) { return t.toString(QStringLiteral("HH:mm")); }
// Month and day carry no leading zero while the clock does: 5 March, 09:07 becomes "3月5日 09:07".
QString dayAndClockOf(const QDateTime& t) {
  return QStringLiteral("%1月%2日 ").arg(t.date().month()).arg(t.date().day()) + clockOf(t);
}

TEST(DateTimeFormatter, FormatTimeShowsTheDayUnlessWithinTheLastHour) {
  const QDateTime now = platform::Clock::now();
  const QDateTime halfHourAgo = now.addSecs(-30 * 60);
  const QDateTime twoHoursAgo = now.addSecs(-2 * 3600);
  const QDateTime inTenMinutes = now.addSecs(10 * 60);
  EXPECT_EQ(DateTimeFormatter::formatTime(stamp(halfHourAgo)), clockOf(halfHourAgo));
  EXPECT_EQ(DateTimeFormatter::formatTime(stamp(twoHoursAgo)), dayAndClockOf(twoHoursAgo));
  // A time in the future is not within the last hour, however near it is, so it shows the day.
  EXPECT_EQ(DateTimeFormatter::formatTime(stamp(inTenMinutes)), dayAndClockOf(inTenMinutes));
  // ISO 8601 with "T" reads as well.
  EXPECT_EQ(DateTimeFormatter::formatTime(halfHourAgo.toString(Qt::ISODate)), clockOf(halfHourAgo));
  // Text that is not a full, valid date and time comes back unchanged, including a clock time
  // without a day.
  for (const char* text : {"abc", "", "2024-13-45 99:00:00", "12:30"}) {
    EXPECT_EQ(DateTimeFormatter::formatTime(QString::fromUtf8(text)), QString::fromUtf8(text));
  }
}

TEST(DateTimeFormatter, FormatTimeReadsNowFromTheClock) {
  const QDateTime sent = platform::Clock::now().addSecs(-60);
  EXPECT_EQ(DateTimeFormatter::formatTime(stamp(sent)), clockOf(sent));
  // 60 s + 59 * 60 s is exactly 3600 s, and the fraction lost in stamp can only add to the age.
  // The bound itself therefore already shows the day.
  platform::Clock::advance(59 * 60 * 1000LL);  // the message is now an hour old
  EXPECT_EQ(DateTimeFormatter::formatTime(stamp(sent)), dayAndClockOf(sent));
}

TEST(DurationUtils, FormatShowsHoursFromOneHourOn) {
  // The hour field appears at 3600 and grows past two digits instead of wrapping: 360000 s is 100
  // hours. Negative input shows as zero.
  const std::pair<qint64, const char*> cases[] = {
      {0, "00:00"},       {59, "00:59"},       {60, "01:00"},         {3599, "59:59"}, {3600, "01:00:00"},
      {3661, "01:01:01"}, {86399, "23:59:59"}, {360000, "100:00:00"}, {-5, "00:00"},
  };
  for (const auto& [seconds, text] : cases)
    EXPECT_EQ(DurationUtils::format(seconds), QString::fromUtf8(text)) << seconds;
}

TEST(DurationUtils, ParseTakesExactlyThreeIntegerParts) {
  // 1 * 3600 + 2 * 60 + 3 = 3723, with or without leading zeros.
  const std::pair<const char*, qint64> good[] = {
      {"1:2:3", 3723}, {"01:02:03", 3723}, {"00:00:00", 0}, {"10:00:59", 36059}};
  for (const auto& [text, seconds] : good) {
    const auto parsed = DurationUtils::parse(QString::fromUtf8(text));
    // Fatal, because value is read next and needs a successful parse.
    ASSERT_TRUE(parsed.ok()) << text;
    EXPECT_EQ(parsed.value().count(), seconds) << text;
  }
  // Too few, too many, empty and non-integer parts give the same error text, returned in the
  // result.
  for (const char* text : {"02:03", "1:2:3:4", "", "a:b:c", "1::3", "1:2:3.5", "1:2:x"}) {
    const auto parsed = DurationUtils::parse(QString::fromUtf8(text));
    EXPECT_FALSE(parsed.ok()) << text;
    EXPECT_EQ(parsed.error(), QStringLiteral("Invalid timestamp format.")) << text;
  }
}

TEST(Counts, ShowTheNumberWithinBoundsAndAddWithoutWrapping) {
  constexpr qint64 kMax = std::numeric_limits<qint64>::max();
  constexpr qint64 kMin = std::numeric_limits<qint64>::min();
  // Ten digits are the widest number shown. One more than 9999999999 keeps those digits and gains
  // a plus, and negatives show as 0.
  const std::pair<qint64, const char*> shown[] = {
      {0, "0"},  {3, "3"},   {9'999'999'999, "9999999999"}, {10'000'000'000, "9999999999+"}, {kMax, "9999999999+"},
      {-1, "0"}, {kMin, "0"}};
  for (const auto& [count, text] : shown) EXPECT_EQ(Counts::text(count), QString::fromLatin1(text)) << count;
  EXPECT_EQ(Counts::add(3, -1), 2);
  // The sum stops at the limit of qint64, where plain signed addition would be undefined behavior.
  EXPECT_EQ(Counts::add(kMax, 1), kMax);
  EXPECT_EQ(Counts::add(kMin, -1), kMin);
  EXPECT_EQ(Counts::add(kMax - 1, 1), kMax);
}

TEST(Maps, ConvertToStringMapStrictKeepsValuesAsTextAndDropsNulls) {
  const auto map = nlohmann::ordered_json::parse(
      R"({"loadMore":"更多","n":3,"x":3.0,"f":0.5,"none":null,"yes":true,"list":[1,"y"],"map":{"k":1}})");
  // Text nested in a list or map loses its quotes, 3.0 keeps its fraction, and the null entry
  // disappears. QMap sorts its keys, so source order plays no part in the comparison.
  const QMap<QString, QString> expected{{"loadMore", QStringLiteral("更多")},
                                        {"n", "3"},
                                        {"x", "3.0"},
                                        {"f", "0.5"},
                                        {"yes", "true"},
                                        {"list", "[1, y]"},
                                        {"map", "{k: 1}"}};
  EXPECT_EQ(Maps::convertToStringMapStrict(map), expected);
  // Input that is not an object, here an array and then null, yields an empty map.
  EXPECT_TRUE(Maps::convertToStringMapStrict(nlohmann::ordered_json::array({1, 2})).isEmpty());
  EXPECT_TRUE(Maps::convertToStringMapStrict(nlohmann::ordered_json()).isEmpty());
}

TEST(BookType, LocalBooksAreTheIdsWithTheImportPrefix) {
  EXPECT_FALSE(isLocalBook(std::nullopt));
  EXPECT_FALSE(isLocalBook(QString()));
  EXPECT_FALSE(isLocalBook(QStringLiteral("12345")));
  // The prefix is case-sensitive and must stand at the very start; the bare prefix with nothing
  // after it is enough.
  EXPECT_FALSE(isLocalBook(QStringLiteral("I_BOOK_1")));
  EXPECT_FALSE(isLocalBook(QStringLiteral("x_i_book_1")));
  EXPECT_TRUE(isLocalBook(QStringLiteral("i_book_")));
  EXPECT_TRUE(isLocalBook(QStringLiteral("i_book_1700000000000")));
}

}  // namespace
