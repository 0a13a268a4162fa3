/*
 * Pins the mapping between the codes the server sends and the enums the client works with, in both
 * directions where both exist. Each test walks a table of codes and feeds every row to the
 * functions or records that interpret it. Text codes match exactly, and an unknown one yields an
 * empty optional. The chapter lock travels as an integer instead, and a number without a name is
 * kept as it came. Failure messages carry the code of the row, since the checks run in loops.
 */
#include <gtest/gtest.h>

#include "data/entities/book_detail.h"
#include "data/entities/book_status.h"
#include "data/entities/book_type.h"
#include "data/entities/check_update_response.h"
#include "data/entities/comment_entities.h"
#include "data/entities/login_entities.h"
#include "data/entities/qv_user.h"
#include "data/entities/store_recharge.h"
#include "entity_testing.h"

using namespace entity_testing;

namespace {
// Gives a lock a printable number for failure messages. An empty lock prints as -1, which no row
// of the table uses.
qint64 wireNumber(std::optional<ChapterLock> lock) { return lock ? static_cast<qint64>(*lock) : -1; }
}  // namespace

// A purchase changes exactly one state: mustBeBought becomes bought. A free chapter stays none,
// and an empty lock stays empty and counts as not locked, so a missing mark never blocks reading.
TEST(ChapterLock, OnlyAChapterThatMustBeBoughtIsLockedAndABuyOwnsIt) {
  struct Case {
    std::optional<ChapterLock> lock;
    bool locked;
    std::optional<ChapterLock> bought;
  };
  const Case cases[] = {
      {ChapterLock::none, false, ChapterLock::none},
      {ChapterLock::bought, false, ChapterLock::bought},
      {ChapterLock::mustBeBought, true, ChapterLock::bought},
      {std::nullopt, false, std::nullopt},
      {ChapterLock{7}, false, ChapterLock{7}},  // a value the server may add keeps its mark
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isLocked(c.lock), c.locked) << wireNumber(c.lock);
    EXPECT_EQ(afterPurchase(c.lock), c.bought) << wireNumber(c.lock);
  }
}

// Read through ChapterInfo, because the record's decoder is what turns the number into the enum.
// The number 9 has no name but survives as ChapterLock{9}, while null and a missing key both give
// an empty lock.
TEST(ChapterLock, IsReadFromItsWireNumberAsTheServerSendsIt) {
  struct Case {
    const char* json;
    std::optional<ChapterLock> lock;
  };
  const Case cases[] = {
      {R"({"lockIconStatus": 1})", ChapterLock::none},         {R"({"lockIconStatus": 2})", ChapterLock::bought},
      {R"({"lockIconStatus": 3})", ChapterLock::mustBeBought}, {R"({"lockIconStatus": 9})", ChapterLock{9}},
      {R"({"lockIconStatus": null})", std::nullopt},           {R"({})", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ChapterInfo::fromJson(json(c.json)).value().lockIconStatus, c.lock) << c.json;
  // The text "3" is refused although the number 3 is valid: the reader does not convert between
  // the two.
  runCases({{"a lock sent as text fails", outcomeOf<ChapterInfo>(), R"({"lockIconStatus": "3"})",
             "fails at lockIconStatus: expected integer, found text"}});
}

TEST(BookType, EachTypeIsReadFromAndWrittenAsTheTextTheServerSends) {
  struct Case {
    const char* wire;
    BookType type;
    const char* label;
    bool withText;
  };
  const Case cases[] = {
      {"1", BookType::comic, "漫画", false},
      {"2", BookType::novel, "电子书", true},
      {"3", BookType::listeningText, "听书", true},
      {"4", BookType::audio, "音频", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wire);
    // Both overloads are checked, the one for a plain text and the one for a text that may be
    // absent, so that they cannot drift apart.
    EXPECT_EQ(bookTypeOf(QString::fromLatin1(c.wire)), c.type);
    EXPECT_EQ(bookTypeOf(std::optional<QString>(QString::fromLatin1(c.wire))), c.type);
    EXPECT_EQ(wireValue(c.type), QString::fromLatin1(c.wire));
    // The labels hold Chinese text and need fromUtf8(). Latin-1 would turn each byte into a
    // character of its own, which does no harm for the ASCII codes only.
    EXPECT_EQ(label(c.type), QString::fromUtf8(c.label));
    EXPECT_EQ(playsWithText(c.type), c.withText);
  }
}

// The match is on the whole text, not on its numeric value. "01" and " 1" would both parse as 1
// but must name no type, so input is neither trimmed nor converted.
TEST(BookType, ATextTheClientDoesNotKnowNamesNoType) {
  for (const char* wire : {"", "0", "5", "01", " 1", "1 ", "comic", "-1"}) {
    SCOPED_TRACE(wire);
    EXPECT_EQ(bookTypeOf(QString::fromLatin1(wire)), std::nullopt);
  }
  // An absent text names no type, and an absent type does not play with text, so the result of
  // bookTypeOf() can be handed on without a check in between.
  EXPECT_EQ(bookTypeOf(std::optional<QString>()), std::nullopt);
  EXPECT_FALSE(playsWithText(std::nullopt));
}

// Here "0" is a valid code, unlike for the book type, and "3" is already beyond the last one.
TEST(BookStatus, EachStatusIsReadFromAndWrittenAsItsTextAndUnknownTextsNameNone) {
  struct Case {
    const char* wire;
    BookStatus status;
    const char* label;
  };
  const Case cases[] = {
      {"0", BookStatus::serialising, "连载中"},
      {"1", BookStatus::finished, "完结"},
      {"2", BookStatus::paused, "暂时停更"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wire);
    EXPECT_EQ(bookStatusOf(QString::fromLatin1(c.wire)), c.status);
    EXPECT_EQ(wireValue(c.status), QString::fromLatin1(c.wire));
    EXPECT_EQ(label(c.status), QString::fromUtf8(c.label));
  }
  for (const char* wire : {"", "3", "-1", "finished", "01"}) {
    EXPECT_EQ(bookStatusOf(QString::fromLatin1(wire)), std::nullopt) << wire;
  }
  EXPECT_EQ(bookStatusOf(std::nullopt), std::nullopt);
}

// The short text codes of the account, the payment poll and the update check, as
// their records read them.
TEST(TextCodes, EachRecordNamesWhatItsCodeMeansAndAnUnknownCodeMeansNothing) {
  // One code is given to four records, since the same text means something different in each. "1"
  // is an ordinary member, a payment closed by the SDK, a failed authentication and a forced
  // update.
  struct Case {
    std::optional<QString> wire;
    std::optional<MemberGrade> grade;
    std::optional<ChargeState> charge;
    bool authenticationFailed;
    bool mustBeInstalled;
  };
  const Case cases[] = {
      {QStringLiteral("0"), std::nullopt, ChargeState::paid, false, false},
      {QStringLiteral("1"), MemberGrade::ordinary, ChargeState::closedBySdk, true, true},
      {QStringLiteral("2"), MemberGrade::member, ChargeState::failed, false, false},
      {QStringLiteral("3"), std::nullopt, std::nullopt, false, false},
      {QStringLiteral(""), std::nullopt, std::nullopt, false, false},
      {QStringLiteral(" 1"), std::nullopt, std::nullopt, false, false},
      {std::nullopt, std::nullopt, std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wire.value_or(QStringLiteral("null")).toStdString());
    // Each record is built with this one field set and the rest left at their defaults, so the
    // answer can depend on the code alone.
    EXPECT_EQ(QvUser{.grade = c.wire}.memberGrade(), c.grade);
    EXPECT_EQ(ChargeResultResponse{.result = c.wire}.state(), c.charge);
    EXPECT_EQ(LoginResponse{.result = c.wire}.authenticationFailed(), c.authenticationFailed);
    EXPECT_EQ(CheckUpdateResponse{.isForce = c.wire}.mustBeInstalled(), c.mustBeInstalled);
  }
}

TEST(CommentMark, AMarkAndItsActionGoOutAsTheTextsTheEvaluationTakes) {
  struct Case {
    CommentMark mark;
    MarkAction action;
    const char* body;
  };
  const Case cases[] = {
      {CommentMark::like, MarkAction::set, R"({"commentId":7,"type":"1","action":"1"})"},
      {CommentMark::like, MarkAction::takeBack, R"({"commentId":7,"type":"1","action":"2"})"},
      {CommentMark::boredom, MarkAction::set, R"({"commentId":7,"type":"2","action":"1"})"},
      {CommentMark::boredom, MarkAction::takeBack, R"({"commentId":7,"type":"2","action":"2"})"},
  };
  for (const Case& c : cases) {
    // commentId goes out as a number, but the mark and the action as texts. "1" and "2" occur in
    // both, so swapping the two fields would still give a well-formed body; the mixed rows of the
    // table catch that.
    const EvaluateRequest request{.commentId = 7, .type = wireValue(c.mark), .action = wireValue(c.action)};
    EXPECT_EQ(request.toJson(), json(c.body)) << c.body;
  }
}
