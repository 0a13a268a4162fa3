/*
 * Checks how users, comments, logins and messages are read from JSON and written back. A literal
 * is parsed, passed to fromJson, and the result is either a value to inspect or an error naming
 * the path of the bad key. Several tests send the value on through toJson and read it again, so
 * both directions must agree. Other checks compare the written text or toString() character by
 * character, which makes key order, nulls and punctuation part of what is fixed. The tests share
 * no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "data/entities/comment_entities.h"
#include "data/entities/login_entities.h"
#include "data/entities/message_entities.h"
#include "data/entities/qv_user.h"
#include "entity_testing.h"

using namespace entity_testing;

TEST(QvUser, ReadsThePasswordButNeverKeepsOrStoresIt) {
  // The input mixes the kinds of date a profile can hold: one with a zone, one without, an empty
  // text and a null.
  const QvUser user = QvUser::fromJson(json(R"({"id": 7, "userId": "u7", "nickname": "读者", "mobile": "138",
      "loginTime": "2024-01-02T03:04:05Z", "pwd": "secret", "balance": 120, "grade": "2",
      "gradeExpTime": "2025-06-30 00:00:00", "portraitUrl": "p", "createTime": "", "updateTime": null})"))
                          .value();
  const std::string stored = written(user.toJson());
  // Looks for the key and for its value, so the password cannot slip through under another name
  // either.
  EXPECT_EQ(stored.find("pwd"), std::string::npos);
  EXPECT_EQ(stored.find("secret"), std::string::npos);
  // The trailing Z makes this a UTC time. QDateTime compares instants, so the check holds in
  // whatever zone the machine is set to.
  EXPECT_EQ(user.loginTime, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
  EXPECT_EQ(user.grade, QStringLiteral("2"));
  // An empty text counts as no date and is not an error.
  EXPECT_FALSE(user.createTime.has_value());

  // The stored profile gives the same values back, each date as the same instant.
  EXPECT_EQ(QvUser::fromJson(json(stored)).value(), user);
  // rfind with position 0 can match only at the very start, so this tests a prefix. The prefix
  // stops at the opening quote of gradeExpTime, whose input names no zone, and leaves that value
  // unpinned.
  EXPECT_EQ(stored.rfind(R"({"id":7,"userId":"u7","nickname":"读者","mobile":"138",)"
                         R"("loginTime":"2024-01-02T03:04:05.000Z","balance":120,"grade":"2","gradeExpTime":")",
                         0),
            0u)
      << stored;
  // One date came in as "" and the other as null, and both go out as "". The difference between
  // the two is not kept.
  EXPECT_NE(stored.find(R"("createTime":"","updateTime":""})"), std::string::npos) << stored;

  EXPECT_FALSE(QvUser::fromJson(json(R"({"pwd": 1})")).ok()) << "read, not kept, but its type still counts";
}

TEST(QvUser, DatesMustBeIsoTexts) {
  // A row gives a name, the type to decode, the input and the expected outcome. Text that is no
  // date and a value that is no text fail with different messages, and both name the key.
  runCases({
      {"date with a T", outcomeOf<QvUser>(), R"({"loginTime": "2024-01-02T03:04:05.123+08:00"})", "ok"},
      {"date with a blank", outcomeOf<QvUser>(), R"({"loginTime": "2024-01-02 03:04:05"})", "ok"},
      {"date only", outcomeOf<QvUser>(), R"({"gradeExpTime": "2024-01-02"})", "ok"},
      {"empty text", outcomeOf<QvUser>(), R"({"gradeExpTime": ""})", "ok"},
      {"not a date", outcomeOf<QvUser>(), R"({"createTime": "yesterday"})",
       "fails at createTime: not an ISO 8601 date-time: yesterday"},
      {"no such month", outcomeOf<QvUser>(), R"({"createTime": "2024-13-01T00:00:00"})",
       "fails at createTime: not an ISO 8601 date-time: 2024-13-01T00:00:00"},
      {"a number", outcomeOf<QvUser>(), R"({"updateTime": 1704164645000})",
       "fails at updateTime: expected text, found integer"},
  });
  // An absent date is written as an empty text, which the reader accepts again as no date.
  const QvUser blank = QvUser::fromJson(json(R"({"loginTime": ""})")).value();
  EXPECT_NE(written(blank.toJson()).find(R"("loginTime":"")"), std::string::npos);
}

TEST(QvCommentVO, DecodesRepliesAndAlwaysHasTheAnsweredUser) {
  // The outer comment has no "at" key while its reply has one, so both ways of filling the
  // answered user are covered.
  const CommentsResponse page = CommentsResponse::fromJson(json(R"({"total": 2, "list": [
      {"subjectId": "b1", "userId": "u1", "nickname": "n", "portraitUrl": "p", "clickLike": 3, "boredom": 0,
       "sonNum": 1, "content": "好看", "commentId": 11, "parentCommentId": null, "rootId": 0, "dialogId": 5,
       "createTime": "2024-01-02 03:04", "repliesTotal": 1,
       "replies": [{"commentId": 12, "parentCommentId": 11, "rootId": 11, "at": {"userId": "u1", "nickname": "n"}}]}
      ]})"))
                                    .value();
  EXPECT_EQ(page.total, 2);
  // Stops the test before list[0] is read from a list that may be empty.
  ASSERT_EQ(page.list.size(), 1);
  const QvCommentVO& comment = page.list[0];
  EXPECT_EQ(comment.content, QStringLiteral("好看"));
  EXPECT_EQ(comment.createTime, QStringLiteral("2024-01-02 03:04")) << "kept as the server's text";
  // Without an "at" key the field holds a default user, so callers can read it without asking
  // whether it exists.
  EXPECT_EQ(comment.at, QvUser{});
  // Neither flag is in the input; a missing one reads as false.
  EXPECT_FALSE(comment.liked);
  EXPECT_FALSE(comment.bored);
  ASSERT_EQ(comment.replies.size(), 1);
  EXPECT_EQ(comment.replies[0].at.userId, QStringLiteral("u1"));
  EXPECT_NE(comment, comment.replies[0]);

  // An error deep inside fails the whole page and is reported with its full path, list indexes
  // included. A null reply is an error here, unlike a null message body, which PullMessageResponse
  // accepts.
  runCases({
      {"a null reply fails the page", outcomeOf<CommentsResponse>(), R"({"list": [{"replies": [null]}]})",
       "fails at list[0].replies[0]: expected object, found null"},
      {"a bad date of the answered user", outcomeOf<CommentsResponse>(), R"({"list": [{"at": {"loginTime": "x"}}]})",
       "fails at list[0].at.loginTime: not an ISO 8601 date-time: x"},
  });
}

// The list itself may be missing, but an entry in it must have its num.
TEST(CountCommentsSectionResponse, NeedsEveryCount) {
  const auto counts = CountCommentsSectionResponse::fromJson(json(R"({"counts": [{"sign": "b_c_ab", "num": 4}]})"));
  // The result is used through -> below, which needs a value to be there.
  ASSERT_TRUE(counts.ok());
  ASSERT_EQ(counts->counts.size(), 1);
  EXPECT_EQ(counts->counts[0].num, 4);
  runCases({
      {"num missing", outcomeOf<CountCommentsSectionResponse>(), R"({"counts": [{"sign": "s"}]})",
       "fails at counts[0].num: required key missing"},
      {"counts missing", outcomeOf<CountCommentsSectionResponse>(), "{}", "ok"},
  });
}

TEST(LoginResponse, KeepsTheProfileAndDropsTheMenus) {
  // A null among the menus does not fail the login, nor does the password inside qvUser.
  const LoginResponse login = LoginResponse::fromJson(json(R"({"result": "0", "msg": "ok", "token": "t",
      "qvUser": {"userId": "u", "pwd": "x"}, "isNewUser": true, "menus": [{"url": "u", "nodeType": 1}, null]})"))
                                  .value();
  EXPECT_EQ(login.token, QStringLiteral("t"));
  EXPECT_EQ(login.qvUser.userId, QStringLiteral("u"));
  EXPECT_EQ(login.isNewUser, true);
  // A JSON null in place of the whole object decodes to a default response, not to an error.
  EXPECT_EQ(LoginResponse::fromJson(json("null")).value(), LoginResponse{});
  // The menus are still checked for type: nodeType 1 passes above, the text "1" fails the login.
  EXPECT_FALSE(LoginResponse::fromJson(json(R"({"menus": [{"nodeType": "1"}]})")).ok());
}

TEST(PullMessageResponse, DecodesThreadsAndWritesThemBack) {
  const PullMessageResponse pull = PullMessageResponse::fromJson(json(R"({"messageSubjects": [
      {"subject": "s1", "title": "客服", "subtitle": "sub", "imageUrl": "i", "messageType": 2,
       "lastNoticeTime": "10:00", "lastMessageId": 99,
       "messageBodies": [{"messageId": 99, "title": "t", "subtitle": "st", "noticeTime": "10:00", "jumpType": 3,
                          "jumpParam": "{\"subjectId\":\"b\",\"rootId\":1}", "content": "你好", "imageUrl": null,
                          "messageEventType": 3, "fromUserId": "10000"}, null]}, null]})"))
                                       .value();
  // The null thread is counted, so list positions match the input. The same goes for the null body
  // at 467's place in the thread.
  ASSERT_EQ(pull.messageSubjects.size(), 2);
  const MessageSubject& thread = pull.messageSubjects[0];
  EXPECT_FALSE(thread.needMark);
  ASSERT_EQ(thread.messageBodies.size(), 2);
  EXPECT_EQ(thread.messageBodies[0].fromUserId, QStringLiteral("10000"));
  // Equality covers the null entries too. They are written as objects full of nulls, and these
  // read back as the same default values.
  EXPECT_EQ(PullMessageResponse::fromJson(json(written(pull.toJson()))).value(), pull);

  // The second body came from a null. It is written with every key present and null, not as a bare
  // null.
  EXPECT_EQ(written(thread.messageBodies[1].toJson()),
            R"({"messageId":null,"title":null,"subtitle":null,"noticeTime":null,"jumpType":null,"jumpParam":null,)"
            R"("content":null,"imageUrl":null,"messageEventType":null,"fromUserId":null})");
  // The text leaves out fromUserId although this body has one, and ends with a blank but no comma.
  // jumpParam appears as it is, without escaping its quotes.
  EXPECT_EQ(thread.messageBodies[0].toString(),
            QStringLiteral("MessageBody[messageId=99, title=t, subtitle=st, noticeTime=10:00, jumpType=3, "
                           "jumpParam={\"subjectId\":\"b\",\"rootId\":1}, content=你好, imageUrl=null, "
                           "messageEventType=3 ]"));
  // Works on a copy, since thread is a const reference into pull. Removing the first body leaves
  // the one made from null, which shows how unset fields print.
  MessageSubject shortThread = thread;
  shortThread.messageBodies.removeFirst();
  EXPECT_EQ(
      PullMessageResponse{{shortThread}}.toString(),
      QStringLiteral("PullMessageResponse[messageSubjects=[MessageSubject[subject=s1, title=客服, subtitle=sub, "
                     "imageUrl=i, messageType=2, lastNoticeTime=10:00, lastMessageId=99, "
                     "messageBodies=[MessageBody[messageId=null, title=null, subtitle=null, noticeTime=null, "
                     "jumpType=null, jumpParam=null, content=null, imageUrl=null, messageEventType=null ]], ]], ]"));
}

TEST(WritingForms, AccountCommentAndMessageRequests) {
  // sort and commentId stay unset and are written as null, not left out. The rootId of 0 is a set
  // value and is written as 0.
  CommentsRequest topLevel;
  topLevel.subjectId = QStringLiteral("b1");
  topLevel.rootId = 0;
  topLevel.pageSize = 10;
  topLevel.pageNum = 1;

  // smsCode and nickname are unset. The mobile and pwd texts must come out exactly as they were
  // put in.
  LoginRequest login;
  login.mobile = QStringLiteral("ZW5jcnlwdGVk");
  login.pwd = QStringLiteral("cHdk");
  login.loginType = 0;

  MarkPullRequest marks;
  // The pairs are filled by position: lastMessageId first, then messageType.
  marks.markPulls = QList<MarkPull>{{99, 2}, {5, 1}};

  // The requests in the table are mostly filled by position too. Reordering fields of the same
  // type in a struct would still compile and put values under the wrong keys, which these texts
  // would show. Trailing fields left out, as in the reply, are written as null.
  struct Case {
    const char* name;
    wire::Json form;
    const char* text;
  } cases[] = {
      {"comments", topLevel.toJson(),
       R"({"subjectId":"b1","sort":null,"rootId":0,"commentId":null,"pageSize":10,"pageNum":1})"},
      {"login", login.toJson(),
       R"({"smsCode":null,"mobile":"ZW5jcnlwdGVk","nickname":null,"pwd":"cHdk","loginType":0})"},
      {"WeChat login", WxLoginRequest{QStringLiteral("c")}.toJson(), R"({"code":"c"})"},
      {"SMS code", GetMobileCodeRequest{QStringLiteral("bQ==")}.toJson(), R"({"mobile":"bQ=="})"},
      {"profile edit", EditUserInfoRequest{QStringLiteral("u"), QStringLiteral("新名")}.toJson(),
       R"({"userId":"u","nickname":"新名"})"},
      {"post a paragraph comment",
       PostCommentsRequest{QStringLiteral("好"), std::nullopt, QStringLiteral("b_c_ff"), QStringLiteral("b"),
                           QStringLiteral("c")}
           .toJson(),
       R"({"content":"好","parentCommentId":null,"subjectId":"b_c_ff","bookId":"b","chapterId":"c"})"},
      {"post a reply", PostCommentsRequest{QStringLiteral("同意"), 11, QStringLiteral("b1")}.toJson(),
       R"({"content":"同意","parentCommentId":11,"subjectId":"b1","bookId":null,"chapterId":null})"},
      {"delete", DelCommentsRequest{11, QStringLiteral("b1"), QStringLiteral("u1")}.toJson(),
       R"({"commentId":11,"subjectId":"b1","userId":"u1"})"},
      {"like", EvaluateRequest{11, QStringLiteral("1"), QStringLiteral("2")}.toJson(),
       R"({"commentId":11,"type":"1","action":"2"})"},
      {"report", TipOffRequest{11, QStringLiteral("广告")}.toJson(), R"({"commentId":11,"content":"广告"})"},
      {"paragraph counts", CountCommentsSectionRequest{QStringLiteral("b"), QStringLiteral("c")}.toJson(),
       R"({"bookId":"b","chapterId":"c"})"},
      {"marks", marks.toJson(),
       R"({"markPulls":[{"lastMessageId":99,"messageType":2},{"lastMessageId":5,"messageType":1}]})"},
  };
  // Compares whole texts, so a changed key order fails as well as a changed value.
  for (const Case& c : cases) EXPECT_EQ(written(c.form), c.text) << c.name;

  // The printed names, MarkReadRequest and MarkRead, differ from the C++ type names. Each entry
  // ends with a comma and a blank before its bracket.
  EXPECT_EQ(marks.toString(), QStringLiteral("MarkReadRequest[markPulls=[MarkRead[lastMessageId=99, messageType=2, ], "
                                             "MarkRead[lastMessageId=5, messageType=1, ]], ]"));
  // A list that was never set prints as null.
  EXPECT_EQ(MarkPullRequest{}.toString(), QStringLiteral("MarkReadRequest[markPulls=null, ]"));
}
