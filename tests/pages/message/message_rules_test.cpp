// Dialogue keys and the jumps of notices.

#include "pages/message/controller/message_controller.h"
#include "pages/message/utils/message_event_type.h"
#include "pages/mine/store_openers.h"
#include "support/qt_text.h"

#include <gtest/gtest.h>

namespace {

using testing_support::q;

// Sorted as texts, "10" comes before "9" because '1' is less than '9', so both orders of the
// arguments give "10_9"; sorting by number would give "9_10" and miss the rows stored under the
// other key. With one id, the support account is the other side.
TEST(MessageRules, DialogueKeysSortIdsAsTextsAndNameThePeer) {
  EXPECT_EQ(dialogueSubject(q("9"), q("10")), q("10_9"));
  EXPECT_EQ(dialogueSubject(q("10"), q("9")), q("10_9"));
  EXPECT_EQ(dialogueSubject(q("10001")), dialogueSubject(StoreOpeners::supportAccountId(), q("10001")));
  struct Case {
    const char* subject;
    const char* me;
    const char* peer;
  };
  // The peer is the half of the key that is not the asking user. In "7_7" both halves are the
  // same, so the user is their own peer.
  const Case cases[] = {{"10_9", "10", "9"}, {"10_9", "9", "10"}, {"7_7", "7", "7"}, {"10_9", "", "10"}};
  for (const Case& c : cases) EXPECT_EQ(dialogueToUser(q(c.subject), q(c.me)), q(c.peer)) << c.subject << " " << c.me;
}

TEST(MessageRules, ANoticeLeadsWhereItsTypesAndParametersSay) {
  using Kind = NoticeJump::Kind;
  struct Case {
    const char* name;
    qint64 eventType;
    qint64 jumpType;
    std::optional<QString> param;
    bool hasAction;
    NoticeJump jump;
  };
  // Whether a notice offers an action and where it leads are checked separately: with unusable
  // parameters the action stays, but the jump is the default one. A rootId may be text or a
  // number, both giving "42", while a bookId given as the number 2001 yields no jump.
  const Case cases[] = {
      {"book notice",
       3,
       0,
       q(R"({"bookId":"2001","chapterId":"200102","title":"青石记"})"),
       true,
       {.kind = Kind::reading, .bookId = q("2001"), .chapterId = q("200102"), .title = q("青石记")}},
      {"book notice without a chapter",
       3,
       0,
       q(R"({"bookId":"2001"})"),
       true,
       {.kind = Kind::reading, .bookId = q("2001")}},
      {"book notice wins over a comment list",
       3,
       2,
       q(R"({"bookId":"2001","subjectId":"1","title":"t"})"),
       true,
       {.kind = Kind::reading, .bookId = q("2001"), .title = q("t")}},
      {"comment list",
       0,
       2,
       q(R"({"subjectId":"2001","title":"青石记"})"),
       true,
       {.kind = Kind::comments, .subjectId = q("2001"), .title = q("青石记")}},
      {"one comment",
       0,
       3,
       q(R"({"subjectId":"2001","rootId":"42"})"),
       true,
       {.kind = Kind::commentInfo, .subjectId = q("2001"), .rootId = q("42")}},
      {"one comment, numeric root",
       0,
       3,
       q(R"({"subjectId":"2001","rootId":42})"),
       true,
       {.kind = Kind::commentInfo, .subjectId = q("2001"), .rootId = q("42")}},
      {"jump type 4", 0, 4, q(R"({"subjectId":"2001"})"), false, {}},
      {"no parameters", 0, 2, std::nullopt, true, {}},
      {"not an object", 0, 2, q(R"(["2001"])"), true, {}},
      {"not JSON", 3, 0, q("bookId=2001"), true, {}},
      {"a number where a text belongs", 3, 0, q(R"({"bookId":2001})"), true, {}},
      {"comment list without a title", 0, 2, q(R"({"subjectId":"2001"})"), true, {}},
  };
  for (const Case& c : cases) {
    const LocalMessageBody body{.jumpType = c.jumpType, .jumpParam = c.param, .messageEventType = c.eventType};
    EXPECT_EQ(noticeHasAction(body), c.hasAction) << c.name;
    EXPECT_EQ(noticeJump(body), c.jump) << c.name;
  }
}

// The ids 3, none, 9 and 5 have to come out as 9, 5, 3 and then the body without one, which has no
// place in the order of ids.
TEST(MessageRules, NoticesAreReadNewestFirstWithBodiesWithoutIdLast) {
  std::vector<LocalMessageBody> bodies = {{.messageId = 3, .content = q("c")},
                                          {.content = q("none")},
                                          {.messageId = 9, .content = q("i")},
                                          {.messageId = 5, .content = q("e")}};
  MessageController::sortNewestFirst(bodies);
  QStringList order;
  for (const LocalMessageBody& b : bodies) order << *b.content;
  EXPECT_EQ(order, (QStringList{q("i"), q("e"), q("c"), q("none")}));
}

// A notice of type 1 is shown whoever the signed-in user is, while a dialogue of type 0 needs
// their id as one of the two in its key. The ids are compared whole: "100011_2" starts with the
// characters 10001 but does not belong to user 10001.
TEST(MessageRules, OnlyTheSignedInUserSeesSubjectsAndOnlyTheirOwnDialogues) {
  struct Case {
    const char* subject;
    qint64 type;
    const char* me;
    bool shown;
  };
  const Case cases[] = {{"notice_comment", 1, "10001", true}, {"notice_comment", 1, "", false},
                        {"10000_10001", 0, "10001", true},    {"10000_10002", 0, "10001", false},
                        {"10000_10001", 0, "", false},        {"100011_2", 0, "10001", false}};
  for (const Case& c : cases)
    EXPECT_EQ(MessageController::belongsTo({.subject = q(c.subject), .messageType = c.type}, q(c.me)), c.shown)
        << c.subject << " " << c.me;
}

}  // namespace
