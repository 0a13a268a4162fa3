/*
 * Checks how comments are marked as liked or boring, how those marks are stored for each account,
 * and how the comment pages are opened. A mark changes the comment object, the account's stored id
 * list and the service's counter, and the cases compare all three. Arranging a fetched list goes
 * the other way, from the stored ids to the marks on the comments. The page cases read the routes
 * recorded by the fixture and the bodies of the requests, since opening a thread may first have to
 * fetch its comment.
 */
#include "common/services/comment_service.h"

#include "account_fixture.h"
#include "canned.h"
#include "data/entities/wire/json_reader.h"

namespace {

using account_testing::AccountTest;
using testing_support::await;

class CommentServiceTest : public AccountTest {
 protected:
  // The body of each evaluation the service received, in order.
  std::vector<std::string> evaluations() const {
    std::vector<std::string> bodies;
    for (const auto& request : service.requestsTo("/portal/evaluate")) bodies.push_back(request.body);
    return bodies;
  }
  // An empty page is reported as a failed expectation, and value(0) then gives a default comment
  // instead of reading out of range. The result is a copy the caller may change freely.
  QvCommentVO firstCommentOf(const char* subjectId) {
    CommentsResponse page = await(CommentService::to().getCommentsList(QString::fromUtf8(subjectId)));
    EXPECT_FALSE(page.list.isEmpty());
    return page.list.value(0);
  }
  // The key depends on the user id, so each account has a list of its own; the bare storage key is
  // not used for marks.
  static QString likeKey(const QString& userId = QStringLiteral("10001")) {
    return CommentService::accountKey(StorageKeys::kUserCommonClickLike, userId);
  }
  static QString boredomKey(const QString& userId = QStringLiteral("10001")) {
    return CommentService::accountKey(StorageKeys::kUserCommonBoredom, userId);
  }
  static QStringList numbered(int count) {
    QStringList ids;
    for (int i = 1; i <= count; ++i) ids << QString::number(i);
    return ids;
  }
};

TEST_F(CommentServiceTest, StoredSetsLongerThanAHundredKeepTheirEightyEarliestIds) {
  struct Case {
    int stored;
    QStringList loaded;
  };
  // The limit is 100 but the cut goes down to 80: 100 ids stay whole, while 101 lose the last 21
  // and keep 1 to 80.
  const Case cases[] = {{0, {}}, {1, numbered(1)}, {100, numbered(100)}, {101, numbered(80)}, {250, numbered(80)}};
  signIn();
  for (const Case& c : cases) {
    await(StorageService::to().setList(likeKey(), numbered(c.stored)));
    await(StorageService::to().setList(boredomKey(), numbered(c.stored)));
    // The lists were written past the running service, so new services have to read them. The
    // sign-in before the loop is stored too and outlasts each restart.
    restart();
    EXPECT_EQ(CommentService::to().likedIds(), c.loaded) << c.stored;
    EXPECT_EQ(CommentService::to().boredIds(), c.loaded) << c.stored;
  }
}

TEST_F(CommentServiceTest, ArrangeMarksTheUsersOwnCommentsAndNeverClearsAMark) {
  signIn();
  await(StorageService::to().setList(likeKey(), {"7", "9"}));
  await(StorageService::to().setList(boredomKey(), {"9", "11"}));
  restart();
  // 7 is only liked, 9 is in both lists, 11 is only boring and 13 is in neither. 15 is in neither
  // list but arrives with both marks, which must stay, and the last comment has no id to look up.
  QList<QvCommentVO> comments = {{.commentId = 7},
                                 {.commentId = 9},
                                 {.commentId = 11},
                                 {.commentId = 13},
                                 {.commentId = 15, .bored = true, .liked = true},
                                 {}};
  CommentService::to().arrange(comments);
  const std::pair<bool, bool> marks[] = {{true, false},  {true, true}, {false, true},
                                         {false, false}, {true, true}, {false, false}};
  for (int i = 0; i < comments.size(); ++i) {
    EXPECT_EQ(comments[i].liked, marks[i].first) << i;
    EXPECT_EQ(comments[i].bored, marks[i].second) << i;
  }
}

TEST_F(CommentServiceTest, ToCommentsOpensANewCommentPageEachTime) {
  CommentService::to().toComments(QStringLiteral("2001"), QStringLiteral("青石记"));
  // The repeat is deliberate: the same subject pushes a second page, whereas a comment thread
  // already on screen isn't opened again.
  CommentService::to().toComments(QStringLiteral("2001"), QStringLiteral("青石记"));
  EXPECT_EQ(pushed.names, QStringList({"/comment", "/comment"}));
  EXPECT_EQ(pushed.arguments.last().value(QStringLiteral("subjectId")).toString(), QStringLiteral("2001"));
  EXPECT_EQ(pushed.arguments.last().value(QStringLiteral("title")).toString(), QStringLiteral("青石记"));
}

TEST_F(CommentServiceTest, LikesAndBoredomMarksToggleIndependentlyAndTellTheService) {
  signIn();
  QvCommentVO comment = firstCommentOf("2001");
  const qint64 serverLikes = comment.clickLike.value_or(0);
  comment.clickLike.reset();  // a counter the answer left out counts from 0
  const QString id = QString::number(*comment.commentId);
  const qint64 boredom = comment.boredom.value_or(0);
  struct Step {
    CommentMark type;
    std::optional<qint64> clickLike;
    qint64 boredom;
    bool liked;
    bool bored;
    const char* action;
  };
  // The like goes 1, 0, then 1 again, while the boredom count rises by one at the third step and
  // falls back at the fifth. Action "1" sets a mark and "2" takes it back, and neither kind of
  // mark disturbs the other.
  const Step steps[] = {
      {CommentMark::like, 1, boredom, true, false, "1"},        {CommentMark::like, 0, boredom, false, false, "2"},
      {CommentMark::boredom, 0, boredom + 1, false, true, "1"}, {CommentMark::like, 1, boredom + 1, true, true, "1"},
      {CommentMark::boredom, 1, boredom, true, false, "2"},
  };
  for (const Step& step : steps) {
    await(CommentService::to().evaluate(&comment, step.type));
    EXPECT_EQ(comment.clickLike, step.clickLike) << wireValue(step.type).toStdString() << step.action;
    EXPECT_EQ(comment.boredom.value_or(0), step.boredom);
    EXPECT_EQ(comment.liked, step.liked);
    EXPECT_EQ(comment.bored, step.bored);
    EXPECT_EQ(CommentService::to().likedIds().contains(id), step.liked);
    EXPECT_EQ(CommentService::to().boredIds().contains(id), step.bored);
    // The body is read without waiting for the request, which relies on evaluate finishing only
    // after the service has received it.
    const auto body = wire::parse(evaluations().back()).value();
    EXPECT_EQ(body, wire::Json({{"commentId", *comment.commentId},
                                {"type", wireValue(step.type).toStdString()},
                                {"action", step.action}}));
  }
  EXPECT_EQ(evaluations().size(), std::size(steps));
  // The service took every action: one like of this user stays, the boredom mark is gone.
  const QvCommentVO counted = firstCommentOf("2001");
  // The service never saw the local counter being reset. It added one, took one off and added one
  // to its own count, hence one more than at the start.
  EXPECT_EQ(counted.clickLike.value_or(0), serverLikes + 1);
  EXPECT_EQ(counted.boredom.value_or(0), boredom);
  // The marks are the account's: they stay after a restart, and nobody else sees them.
  restart();
  EXPECT_EQ(CommentService::to().likedIds(), QStringList{id});
  EXPECT_EQ(CommentService::to().boredIds(), QStringList{});
  // No restart here: the running service must switch to the list of whoever signs in, and back to
  // the first account's list below.
  signIn("13900000001", QStringLiteral("10002"));
  EXPECT_EQ(CommentService::to().likedIds(), QStringList{});
  QList<QvCommentVO> seen = {counted};
  CommentService::to().arrange(seen);
  // The comment's id is in the first account's liked list, so a mark here would mean the lists
  // were mixed.
  EXPECT_FALSE(seen[0].liked);
  await(UserService::to().onLogout());
  EXPECT_EQ(CommentService::to().likedIds(), QStringList{});
  signIn();
  EXPECT_EQ(CommentService::to().likedIds(), QStringList{id});
}

TEST_F(CommentServiceTest, AMarkStaysWhenTheServiceFailsAndNeedsASignedInUser) {
  QvCommentVO comment{.clickLike = 4, .commentId = 77};
  await(CommentService::to().evaluate(&comment, CommentMark::like));
  // Signed out, the call ends normally after opening the sign-in page, leaving the comment as it
  // was and sending nothing.
  EXPECT_EQ(pushed.names, QStringList{"/sign_in"});
  EXPECT_EQ(comment.clickLike, 4);
  EXPECT_FALSE(comment.liked);
  EXPECT_TRUE(evaluations().empty());
  // A missing comment must end quietly, without an exception.
  await(CommentService::to().evaluate(nullptr, CommentMark::like));

  signIn();
  service.setFault("api0", "/portal/evaluate", {sample::FaultKind::Status, 503});
  EXPECT_THROW(await(CommentService::to().evaluate(&comment, CommentMark::like)), HttpFailure);
  // The mark is made before the outcome is known and isn't rolled back: the caller gets the
  // exception, yet the count has gone from 4 to 5 and the id is stored.
  EXPECT_EQ(comment.clickLike, 5);
  EXPECT_TRUE(comment.liked);
  EXPECT_EQ(StorageService::to().getList(likeKey()), QStringList{"77"});
  EXPECT_TRUE(StorageService::to().getList(QLatin1String(StorageKeys::kUserCommonClickLike)).isEmpty());
}

TEST_F(CommentServiceTest, TheFirstCommentsOfASubjectAreAskedForAsTheFirstPage) {
  const CommentsResponse page = await(CommentService::to().getCommentsList(QStringLiteral("2001")));
  EXPECT_EQ(page.list.size(), 3);
  const auto requests = service.requestsTo("/portal/comments");
  ASSERT_EQ(requests.size(), 1u);
  // Parsed values are compared, so key order doesn't matter, but the fields without a value must
  // be sent as null.
  EXPECT_EQ(
      wire::parse(requests.front().body).value(),
      wire::Json::parse(R"({"subjectId":"2001","sort":null,"rootId":0,"commentId":null,"pageSize":3,"pageNum":1})"));
}

TEST_F(CommentServiceTest, AThreadOpensForAGivenCommentOrTheOneFetchedByItsRootId) {
  const CommentsResponse firstPage = await(CommentService::to().getCommentsList(QStringLiteral("2001")));
  ASSERT_GE(firstPage.list.size(), 2);
  const qint64 newest = *firstPage.list[0].commentId;
  const qint64 second = *firstPage.list[1].commentId;
  // The root id given by the caller travels as commentId, while the rootId field stays 0. One
  // comment is enough, hence the page size of 1.
  const auto bodyAsking = [](const std::string& commentId) {
    return wire::Json::parse(R"({"subjectId":"2001","sort":null,"rootId":0,"commentId":)" + commentId +
                             R"(,"pageSize":1,"pageNum":1})");
  };
  struct Case {
    std::optional<QvCommentVO> comment;
    std::optional<QString> rootId;
    std::optional<sample::CannedAnswer> answer;
    std::optional<wire::Json> asked;  // none: nothing is asked
    std::optional<qint64> opened;
  };
  // A given comment wins over the root id and needs no request. A root id that is missing or isn't
  // a number is sent as null, so the first comment of the answer is opened. An empty answer opens
  // nothing.
  const Case cases[] = {
      {QvCommentVO{.commentId = 42}, QString::number(second), std::nullopt, std::nullopt, 42},
      {std::nullopt, QString::number(second), std::nullopt, bodyAsking(std::to_string(second)), second},
      {std::nullopt, QStringLiteral("not a number"), std::nullopt, bodyAsking("null"), newest},
      {std::nullopt, std::nullopt, std::nullopt, bodyAsking("null"), newest},
      {std::nullopt, QStringLiteral("1"), sample::canned::envelope(200, R"({"list":[]})"), bodyAsking("1"),
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rootId.value_or(QStringLiteral("(none)")).toStdString());
    // Canned answers, logged requests and recorded routes would otherwise carry over and spoil the
    // counts of the next case.
    service.clearAnswers();
    service.clearLog();
    if (c.answer) service.setAnswer("/portal/comments", *c.answer);
    pushed.names.clear();
    pushed.arguments.clear();
    await(CommentService::to().toDetailPage(QStringLiteral("2001"), c.comment, c.rootId));
    const auto requests = service.requestsTo("/portal/comments");
    if (c.asked) {
      ASSERT_EQ(requests.size(), 1u);
      EXPECT_EQ(wire::parse(requests.front().body).value(), *c.asked);
    } else {
      EXPECT_TRUE(requests.empty());
    }
    if (!c.opened) {
      EXPECT_TRUE(pushed.names.isEmpty());
      // No page was opened, so there is none to pop.
      continue;
    }
    ASSERT_EQ(pushed.names, QStringList{"/comment_info"});
    EXPECT_EQ(pushed.arguments.first().value(QStringLiteral("rootQvCommentVO")).value<QvCommentVO>().commentId,
              c.opened);
    EXPECT_EQ(pushed.arguments.first().value(QStringLiteral("subjectId")).toString(), QStringLiteral("2001"));
    // Shown already: not opened a second time.
    await(CommentService::to().toDetailPage(QStringLiteral("2001"), QvCommentVO{.commentId = 5}));
    // Comment 5 isn't the one on screen, yet no second page opens: an open thread page is enough
    // to stop it.
    EXPECT_EQ(pushed.names.size(), 1);
    // Takes the thread page away again, as the next case couldn't open its own while this one is
    // shown.
    navigator->pop();
  }
}

}  // namespace
