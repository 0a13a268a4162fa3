// The three comment controllers against the sample service's comments: paging,
// where posts and replies land, sign-in gating, likes, deletion and the paragraph
// sheet's counts.

#include "common/services/account_fixture.h"
#include "common/utils/section/section_md5.h"
#include "data/entities/wire/json_reader.h"
#include "pages/comment/controller/comment_controller.h"
#include "pages/comment/controller/info_comment_controller.h"
#include "pages/comment/controller/section_comments_controller.h"
#include "pages/comment/quiet_reader.h"
#include "support/qt_text.h"

#include <QSignalSpy>

#include <deque>

namespace {

using account_testing::AccountTest;
using testing_support::await;
using testing_support::spinUntil;

using testing_support::q;

using comment_testing::QuietReader;

// Shared fixture for the controllers' tests. A test queues what the user will type in answers,
// then calls popUpKeyboard; the controller gets the scripted input at construction, so no real
// input widget is needed. What the input was asked with ends up in hints, and what reached the
// service is read back through bodies().
class CommentControllersTest : public AccountTest {
 protected:
  // The comment input as the user answers it: each call takes the next answer.
  BaseCommentController::Input input() {
    // The closure keeps a pointer to the fixture, so a controller built with it must not open its
    // input after the test object is gone. The hint is stored before an answer is picked, so
    // hints.size() counts how often the input opened, even when it was left without text.
    return [this](QWidget*, std::optional<QString> hint) -> QCoro::Task<std::optional<QString>> {
      hints.push_back(hint);
      std::optional<QString> answer;
      // With the queue used up the answer stays std::nullopt, which is the same as a user who
      // leaves the input.
      if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
      }
      co_return answer;
    };
  }
  // Fits controllers whose constructor takes just the two services and the input.
  // SectionCommentsController also wants a reader and is therefore built by hand where it is
  // needed. The subject is set before the controller is returned, so it is in place for the first
  // load.
  template <typename C>
  std::unique_ptr<C> make(const QString& subject) {
    // Each controller gets its own closure, but all of them draw on the same answers and hints.
    auto c = std::make_unique<C>(CommentService::to(), UserService::to(), input());
    c->subjectId = subject;
    return c;
  }
  static void loadFirst(BaseCommentController& c) { await(c.pullRefresherOrdinaryController().onLoadRefresh()); }
  static QStringList contents(BaseCommentController& c) {
    QStringList out;
    for (const QvCommentVO& comment : c.items().list()) out << comment.content.value_or(QString());
    return out;
  }
  // Bodies come in the order they were sent, so back() is the latest request and index 0 the first
  // one since the log was cleared.
  std::vector<wire::Json> bodies(const std::string& path) const {
    std::vector<wire::Json> out;
    for (const auto& r : service.requestsTo(path)) out.push_back(wire::parse(r.body).value());
    return out;
  }
  // Finds a comment with replies by loading the first page through a controller of its own. That
  // load is itself a request to the comments path, so a test that counts requests has to clear the
  // log afterwards.
  QvCommentVO rootOf2001() {
    CommentController top(CommentService::to(), UserService::to(), input());
    top.subjectId = q("2001");
    loadFirst(top);
    for (const QvCommentVO& c : top.items().list())
      if (c.repliesTotal.value_or(0) > 0) return c;
    // ADD_FAILURE marks the test as failed but lets it go on; the ASSERT macros return without a
    // value and cannot be used in a function that returns one.
    ADD_FAILURE() << "no thread";
    return {};
  }

  // Assigning a new list drops whatever an earlier step left unused. A std::nullopt entry stands
  // for leaving the input.
  std::deque<std::optional<QString>> answers;
  std::vector<std::optional<QString>> hints;
};

TEST_F(CommentControllersTest, PagesOfTenAreAskedForBySubjectAndRoot) {
  const QvCommentVO root = rootOf2001();
  struct Case {
    const char* name;
    std::function<std::unique_ptr<BaseCommentController>()> make;
    int firstPage;
    int afterMore;
    std::optional<qint64> rootId;  // none: no request at all
  };
  // The subject has 12 top-level comments, so the pages bring 10 and then 2. The thread has 3
  // replies, fewer than one page, yet a second request is still expected. A root id of 0 asks for
  // the top level and differs from std::nullopt, which means that nothing may be sent.
  const Case cases[] = {
      {"top-level", [&] { return std::unique_ptr<BaseCommentController>(make<CommentController>(q("2001"))); }, 10, 12,
       0},
      {"replies",
       [&] {
         auto c = make<InfoCommentController>(q("2001"));
         // The root has to be set before the first load, because it supplies the rootId of the
         // request; the next case leaves it out and expects silence.
         c->rootQvCommentVO = root;
         return std::unique_ptr<BaseCommentController>(std::move(c));
       },
       3, 3, root.commentId},
      {"replies without a root",
       [&] { return std::unique_ptr<BaseCommentController>(make<InfoCommentController>(q("2001"))); }, 0, 0,
       std::nullopt},
      {"sheet before any event",
       [&] {
         return std::unique_ptr<BaseCommentController>(
             std::make_unique<SectionCommentsController>(CommentService::to(), UserService::to(), nullptr, input()));
       },
       0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // rootOf2001() and the previous case have already asked for comments; without this the count
    // of two requests below would not hold.
    service.clearLog();
    std::unique_ptr<BaseCommentController> controller = c.make();
    loadFirst(*controller);
    EXPECT_EQ(controller->items().size(), c.firstPage);
    await(controller->pullRefresherOrdinaryController().onLoadMore());
    EXPECT_EQ(controller->items().size(), c.afterMore);
    const auto sent = bodies("/portal/comments");
    if (!c.rootId) {
      EXPECT_TRUE(sent.empty());
      EXPECT_EQ(controller->pullRefresherOrdinaryController().viewState(), ViewState::empty);
      continue;
    }
    // The loop below indexes both entries, so a wrong count has to end the test here.
    ASSERT_EQ(sent.size(), 2u);
    for (int page = 1; page <= 2; ++page) {
      // Page numbers start at 1 and the log at 0, so page 2 is looked up at index 1.
      const wire::Json& body = sent[static_cast<size_t>(page - 1)];
      EXPECT_EQ(body["subjectId"], "2001");
      EXPECT_EQ(body["rootId"], *c.rootId);
      EXPECT_EQ(body["pageSize"], 10);
      EXPECT_EQ(body["pageNum"], page);
    }
  }
}

TEST_F(CommentControllersTest, WritingNeedsASignInAndLeavingTheInputPostsNothing) {
  auto c = make<CommentController>(q("2001"));
  loadFirst(*c);
  // This answer stays in the queue, since the signed-out call goes to the sign-in page before any
  // input opens.
  answers = {q("不会发出")};
  await(c->popUpKeyboard(nullptr, std::nullopt, std::nullopt));
  EXPECT_EQ(pushed.names, QStringList{"/sign_in"});
  EXPECT_TRUE(hints.empty()) << "no input opens";

  signIn();
  // Replaces the unused text from above with one std::nullopt, so the input does open this time
  // and is left empty-handed.
  answers = {std::nullopt};
  await(c->popUpKeyboard(nullptr, q("回复: @ 墨香"), std::nullopt));
  ASSERT_EQ(hints.size(), 1u);
  EXPECT_EQ(hints[0], q("回复: @ 墨香"));
  EXPECT_TRUE(service.requestsTo("/portal/postComments").empty());
  EXPECT_EQ(c->items().size(), 10);
}

TEST_F(CommentControllersTest, PostsAndRepliesLandWhereTheListShowsThem) {
  signIn();
  auto c = make<CommentController>(q("2001"));
  loadFirst(*c);
  // A copy, taken before the reply changes the row, so that the old total can be compared with the
  // new one.
  const QvCommentVO second = c->items().at(1);

  // A new comment goes to the end of what is loaded.
  answers = {q("新的评论")};
  await(c->popUpKeyboard(nullptr, std::nullopt, std::nullopt));
  // The list holds the first 10 of the subject's comments. The new one becomes row 10, directly
  // after the loaded rows, although the service has more that were not fetched.
  ASSERT_EQ(c->items().size(), 11);
  EXPECT_EQ(c->items().at(10).content, q("新的评论"));
  EXPECT_EQ(bodies("/portal/postComments").back()["parentCommentId"], nullptr);

  // A reply through the reply target goes in front of that comment's reply lines.
  c->replyTarget = second;
  answers = {q("回复一下")};
  await(c->popUpKeyboard(nullptr, std::nullopt, std::nullopt));
  EXPECT_EQ(c->items().size(), 11);
  // The reply adds no row: the count stays at 11 and the change shows inside row 1. This copy is
  // also the reference for the failed post below.
  const QvCommentVO replied = c->items().at(1);
  EXPECT_EQ(replied.repliesTotal, second.repliesTotal.value_or(0) + 1);
  ASSERT_FALSE(replied.replies.isEmpty());
  EXPECT_EQ(replied.replies.first().content, q("回复一下"));
  EXPECT_EQ(bodies("/portal/postComments").back()["parentCommentId"], *second.commentId);

  // A failed post changes nothing.
  service.setFault("api0", "/portal/postComments", {sample::FaultKind::Status, 503});
  answers = {q("失败的")};
  await(c->popUpKeyboard(nullptr, std::nullopt, std::nullopt));
  // The row count would reveal a failed comment that was added to the list, the total one that was
  // counted as a reply.
  EXPECT_EQ(c->items().size(), 11);
  EXPECT_EQ(c->items().at(1).repliesTotal, replied.repliesTotal);
}

TEST_F(CommentControllersTest, ARepliesPageNamesWhomAReplyToAReplyAnswers) {
  signIn();
  const QvCommentVO root = rootOf2001();
  InfoCommentController c(CommentService::to(), UserService::to(), input());
  // Fills the controller from a route's argument map, with the root wrapped in a QVariant, instead
  // of setting the fields directly.
  c.analysisArguments(
      {{QStringLiteral("subjectId"), q("2001")}, {QStringLiteral("rootQvCommentVO"), QVariant::fromValue(root)}});
  ASSERT_TRUE(c.rootQvCommentVO);
  loadFirst(c);
  const int loaded = c.items().size();
  const QvCommentVO firstReply = c.items().at(0);
  struct Case {
    std::optional<QvCommentVO> target;
    QString text;
    std::optional<QString> at;
  };
  // Answering the root leaves the nickname unset, as the whole page belongs to that comment.
  // Answering one of its replies records that reply's nickname. Without a target there is no
  // parent to post under.
  const Case cases[] = {
      {root, q("回复楼主"), std::nullopt},
      {firstReply, q("回复楼中楼"), firstReply.nickname},
      {std::nullopt, q("没有目标"), std::nullopt},
  };
  // Running count over the cases: with 3 replies loaded it goes to 4, then 5, and stays at 5 for
  // the case without a target.
  int expected = loaded;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text.toStdString());
    answers = {k.text};
    await(c.popUpKeyboard(nullptr, std::nullopt, k.target));
    if (!k.target) {
      EXPECT_EQ(c.items().size(), expected) << "nothing is posted without a target";
      continue;
    }
    ++expected;
    ASSERT_EQ(c.items().size(), expected);
    const QvCommentVO& last = c.items().at(expected - 1);
    EXPECT_EQ(last.content, k.text);
    EXPECT_EQ(last.at.nickname, k.at);
  }
  EXPECT_EQ(c.rootQvCommentVO->repliesTotal, root.repliesTotal) << "the root's total is the service's";
}

TEST_F(CommentControllersTest, ACommentLeavesTheListOnlyWhenTheServiceDeletedIt) {
  signIn();
  auto c = make<CommentController>(q("2001"));
  loadFirst(*c);
  answers = {q("我的评论")};
  await(c->popUpKeyboard(nullptr, std::nullopt, std::nullopt));
  // New comments are added at the end, so the last row is the one just posted.
  const QvCommentVO mine = c->items().list().last();
  const QvCommentVO others = c->items().at(1);
  ASSERT_TRUE(c->isMine(mine));
  ASSERT_FALSE(c->isMine(others));

  struct Case {
    const char* name;
    QvCommentVO comment;
    std::optional<sample::FaultKind> fault;
    bool gone;
  };
  // The order matters: the successful deletion comes last because the failing case before it needs
  // the same comment still in the list. The 11 rows stay 11 twice and then become 10.
  const Case cases[] = {
      {"refused: not the author", others, std::nullopt, false},
      {"transport failure", mine, sample::FaultKind::Status, false},
      {"deleted", mine, std::nullopt, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Faults stay set until cleared; the 503 of the second case would otherwise make the real
    // deletion fail too.
    service.clearFaults();
    if (k.fault) service.setFault("api0", "/portal/delComments", {*k.fault, 503});
    const int before = c->items().size();
    EXPECT_EQ(await(c->deleteMy(k.comment)), k.gone);
    EXPECT_EQ(c->items().size(), before - (k.gone ? 1 : 0));
    // rowOf gives a negative number for an id that is not listed, so this checks that the right
    // comment left and not merely that one did.
    EXPECT_EQ(c->rowOf(*k.comment.commentId) < 0, k.gone);
  }
}

TEST_F(CommentControllersTest, OwnersAreComparedOnlyWhenBothIdsAreKnown) {
  struct Case {
    std::optional<QString> me;
    std::optional<QString> author;
    bool mine;
  };
  // Two unset ids compare equal as optionals, so equality alone would make an unknown author the
  // user's own; the first case guards against that.
  const Case cases[] = {{std::nullopt, std::nullopt, false}, {std::nullopt, q("10001"), false},
                        {q("10001"), std::nullopt, false},   {q(""), q(""), false},
                        {q("10001"), q("10002"), false},     {q("10001"), q("10001"), true}};
  // One controller serves all cases, so isMine has to look at the profile as it is at each call
  // and not as it was at construction.
  const auto c = make<CommentController>(q("2001"));
  for (const Case& k : cases) {
    UserService::to().saveProfile(QvUser{.userId = k.me});
    EXPECT_EQ(c->isMine(QvCommentVO{.userId = k.author}), k.mine)
        << k.me.value_or(q("-")).toStdString() << " " << k.author.value_or(q("-")).toStdString();
  }
}

TEST_F(CommentControllersTest, LikesRedrawTheirRowAndNeedASignIn) {
  auto c = make<CommentController>(q("2001"));
  loadFirst(*c);
  const QvCommentVO first = c->items().at(0);
  QSignalSpy changed(&c->items(), &NewPullDataChangeNotifier::rowsChanged);
  await(c->evaluate(*first.commentId, CommentMark::like));
  EXPECT_EQ(pushed.names, QStringList{"/sign_in"});
  EXPECT_FALSE(c->items().at(0).liked);

  signIn();
  struct Step {
    CommentMark type;
    bool liked;
    bool bored;
    qint64 likes;
  };
  const qint64 likes = first.clickLike.value_or(0);
  // Each step starts from the state the last one left. The first like adds one, boredom is set
  // beside it without touching the count, and the second like takes the first back, which returns
  // the count to its starting value.
  const Step steps[] = {{CommentMark::like, true, false, likes + 1},
                        {CommentMark::boredom, true, true, likes + 1},
                        {CommentMark::like, false, true, likes}};
  for (const Step& s : steps) {
    // Drops the signals of earlier steps, so that first() below belongs to this one.
    changed.clear();
    await(c->evaluate(*first.commentId, s.type));
    EXPECT_EQ(c->items().at(0).liked, s.liked);
    EXPECT_EQ(c->items().at(0).bored, s.bored);
    EXPECT_EQ(c->items().at(0).clickLike.value_or(0), s.likes);
    ASSERT_FALSE(changed.isEmpty());
    // The signal's first argument is the row, and the marked comment sits in row 0.
    EXPECT_EQ(changed.first().at(0).toInt(), 0);
  }
  // A reload keeps the user's marks on the rows.
  loadFirst(*c);
  EXPECT_TRUE(c->items().at(0).bored);
}

TEST_F(CommentControllersTest, TheSheetRaisesTheSignsCountForNewCommentsOnly) {
  signIn();
  QuietReader reader;
  std::vector<LoadChapterState> redraws;
  QObject::connect(&reader.cache, &DataCacheBase::changes, [&](LoadChapterState s) { redraws.push_back(s); });
  SectionCommentsController c(CommentService::to(), UserService::to(), &reader, input());
  // The event object below holds this same pointer, so a count raised by the controller can be
  // read here through sign.
  SectionSignPtr sign = SectionMd5Utils::initChapter(q("2001"), q("200101"));
  sign->num = 2;
  const CommentsObject object{q("2001"), q("200101"), sign};

  struct Case {
    const char* name;
    BottomPopEventType type;
    bool reply;
    int num;      // the sign's count afterwards
    int listed;   // rows added to the sheet's list
    int redrawn;  // redraws of the reader
  };
  // The count starts at 2 and carries over: a new comment makes it 3, a reply leaves it at 3, and
  // the write-only case makes it 4. Only a raised count redraws the reader.
  const Case cases[] = {
      {"chapter end: new comment", BottomPopEventType::chapterComment, false, 3, 1, 1},
      {"chapter end: reply", BottomPopEventType::chapterComment, true, 3, 0, 0},
      {"selection menu: write only", BottomPopEventType::sectionComment, false, 4, 0, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    c.setBottomPopEvent(BottomPopEvent::comment(nullptr, k.type, object));
    EXPECT_EQ(c.subjectId, sign->sign);
    // Empties the list left by the previous case. The write-only case then loads nothing, and its
    // comment must not appear as a row either.
    c.pullRefresherOrdinaryController().reset();
    if (k.type != BottomPopEventType::sectionComment) loadFirst(c);
    const int before = c.items().size();
    redraws.clear();
    c.clearReplyTarget();
    if (k.reply) c.replyTarget = c.items().at(0);
    answers = {q(k.name)};
    await(c.popUpKeyboard(nullptr, std::nullopt, std::nullopt));
    EXPECT_EQ(sign->num, k.num);
    EXPECT_EQ(c.items().size(), before + k.listed);
    // front() below needs at least one entry, so a wrong count stops the test first.
    ASSERT_EQ(static_cast<int>(redraws.size()), k.redrawn);
    if (k.redrawn > 0) {
      // The extra parentheses keep the commas inside the braces from being read as separators
      // between macro arguments.
      EXPECT_EQ(redraws.front(), (LoadChapterState{RefreshType::refreshPage, false}));
    }
    const wire::Json sent = bodies("/portal/postSectionComments").back();
    EXPECT_EQ(sent["bookId"], "2001");
    EXPECT_EQ(sent["chapterId"], "200101");
    EXPECT_EQ(sent["subjectId"], sign->sign.toStdString());
  }
}

TEST_F(CommentControllersTest, AnAnswerForADisposedControllerChangesNothing) {
  signIn();
  auto c = make<CommentController>(q("2001"));
  loadFirst(*c);
  answers = {q("太晚了")};
  // The task is kept instead of awaited at once, so that dispose() comes between the start of the
  // post and its end. It is moved into await because a QCoro task cannot be copied.
  QCoro::Task<> post = c->popUpKeyboard(nullptr, std::nullopt, std::nullopt);
  c->dispose();
  await(std::move(post));
  EXPECT_EQ(c->items().size(), 10);
}

}  // namespace
