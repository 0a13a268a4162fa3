// Site messages: pulled into a real database file, counted, marked, read and
// written, against the sample service's message threads and canned pulls.

#include "data/repositories/site_message_repository.h"
#include "common/utils/tools/easy_debounce.h"
#include "data/modle/local_message_body.h"
#include "data/modle/local_message_subject.h"
#include "data/repositories/unawaited_post.h"
#include "data/service/database/database_service.h"
#include "data/service/database/local_database.h"
#include "platform/services.h"
#include "repository_fixture.h"
#include "support/qt_text.h"

#include <QTemporaryDir>

#include <nlohmann/json.hpp>

using namespace repo_testing;

namespace {

using json = nlohmann::ordered_json;

using testing_support::q;

// The generator is taken by value, so this coroutine owns it until the last value is read. Counts
// go straight to the caller's vector as they come, so those delivered before an exception are kept
// when the stream fails half way.
QCoro::Task<> drain(QCoro::AsyncGenerator<int> stream, std::vector<int>* counts) {
  for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) counts->push_back(*it);
}

// The content is derived from the id, so body(7) carries "c7" and a stored row can be traced back
// to its message. The default sender "10000" is not the signed-in user, so such a message counts
// as unread.
json body(qint64 id, const std::string& from = "10000") {
  return {{"messageId", id},       {"title", "t"},      {"noticeTime", "2024-01-02 03:04:05"},
          {"jumpType", 0},         {"jumpParam", ""},   {"content", "c" + std::to_string(id)},
          {"messageEventType", 0}, {"fromUserId", from}};
}

// A missing `last` is written as an explicit JSON null, not left out, so the reader meets the key
// without a number.
json subject(const std::string& name, std::optional<qint64> last, json bodies = json::array()) {
  json s = {{"subject", name}, {"title", name}, {"messageType", 1}, {"lastNoticeTime", "2024-01-02 03:04:05"}};
  s["lastMessageId"] = last ? json(*last) : json(nullptr);
  s["messageBodies"] = std::move(bodies);
  return s;
}

sample::CannedAnswer pulled(json subjects) {
  return sample::canned::envelope(200, json{{"messageSubjects", std::move(subjects)}}.dump());
}

// Each case gets a new fixture and so an empty database file. Nobody is signed in until a case
// asks for it.
class SiteMessageTest : public RepositoryTest {
 protected:
  void SetUp() override {
    RepositoryTest::SetUp();
    ASSERT_TRUE(folder.isValid());
    await(LocalDatabase::init(folder.filePath(q("my_database.db"))));
  }
  void TearDown() override {
    // Marks still on their way use the services and the log, so they are waited for first. Then
    // the services go, then the database is closed, and the folder member is deleted with the
    // fixture after that.
    EXPECT_TRUE(marksSettled());
    platform::Services::reset();
    await(LocalDatabase::close());
    RepositoryTest::TearDown();
  }

  // The catalogue's user, with the profile whose id tells the user's own messages.
  void signInWithProfile() {
    // The token alone does not tell whose messages are whose; the profile saved below does. The
    // service has to exist before its planned refresh can be cancelled.
    signIn();
    platform::Services::put(std::make_unique<UserService>());
    // The profile the cases set stands: the refresh a new user service plans for a few
    // seconds later would put the service's profile back in the middle of a case.
    EasyDebounce::cancel(UserService::kRefreshProfileTag);
    QvUser user;
    user.userId = q(sample::ids::kUserId);
    UserService::to().saveProfile(user);
  }

  RepoOutcome<bool> pull(std::vector<int>* counts) { return run(drain(SiteMessageRepository::pullMessage(), counts)); }
  // For pulls that are expected to succeed: a failure is reported here, and the counts read up to
  // that point are still returned.
  std::vector<int> pullCounts() {
    std::vector<int> counts;
    const RepoOutcome<bool> outcome = pull(&counts);
    EXPECT_TRUE(outcome.value) << (outcome.transport ? outcome.transport->detail().toStdString() : "");
    return counts;
  }
  // The marks are not awaited: none may still be on its way when a test looks or ends.
  static bool marksSettled() {
    return testing_support::spinUntil([] { return answer::unawaitedPostsInFlight() == 0; });
  }
  // Starts a fresh request log once the marks sent so far are answered.
  void clearLog() {
    // A failed assertion leaves only this helper: the log then stays uncleared and the test goes
    // on, marked as failed.
    ASSERT_TRUE(marksSettled());
    service.clearLog();
  }
  // The marks sent since the log was cleared; markPull is not awaited.
  std::vector<json> marks() {
    // The wait comes first because the stream can end before its mark request has reached the log.
    EXPECT_TRUE(marksSettled());
    std::vector<json> sent;
    for (const auto& r : service.requestsTo("/portal/markPull")) sent.push_back(json::parse(r.body));
    return sent;
  }
  // Writes the thread's row alone, without message rows. The unread number is a column of its own,
  // so a case that also inserts messages has to keep the two in agreement.
  void storeSubject(const char* name, qint64 unread, qint64 last = 1) {
    await(DatabaseService::insert(LocalMessageSubject{.subject = q(name), .lastMessageId = last, .unreadNum = unread}));
  }
  // Fields left unset in the entity do not filter, so this selects by subject alone. It reads the
  // table directly, not through the repository's own bodies(), and cases index the result in the
  // order the rows were stored.
  std::vector<LocalMessageBody> bodies(const char* name) {
    return await(DatabaseService::selectList(LocalMessageBody{.subject = q(name)}));
  }

  QTemporaryDir folder;
};

TEST_F(SiteMessageTest, PullStoresTheCataloguesThreadsAndMarksThem) {
  signInWithProfile();
  // A line of the user's own in the support chat; the support account answers it.
  const QString support = QString::fromStdString(sample::supportUserId());
  // Sent before the pull, so that the thread already holds the greeting, this line and the reply
  // when it is fetched.
  ASSERT_TRUE(await(SiteMessageRepository::sendMessage(q("在吗"), support)).has_value());

  // Seven messages arrive, and the user's own line is stored as read, which leaves six.
  EXPECT_EQ(pullCounts(), std::vector<int>({6})) << "nothing stored before: only the count after";
  // One request carries the marks of the whole pull, not one request per thread.
  const std::vector<json> sent = marks();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["markPulls"].size(), 3u) << "every new thread with messages";

  const std::vector<LocalMessageSubject> subjects = await(DatabaseService::selectList(LocalMessageSubject{}));
  ASSERT_EQ(subjects.size(), 3u);
  // The user's own line is read and not counted; the four notices, the greeting and the reply are.
  const QString dialogue = support + q("_") + q(sample::ids::kUserId);
  const std::vector<LocalMessageBody> chat = bodies(dialogue.toUtf8().constData());
  ASSERT_EQ(chat.size(), 3u);
  // Status 1 is read and 0 unread; the sender's id against the profile's decides which one a new
  // row gets.
  for (const LocalMessageBody& b : chat)
    EXPECT_EQ(b.status, b.fromUserId == q(sample::ids::kUserId) ? 1 : 0) << b.content->toStdString();
  EXPECT_EQ(chat[1].content, q("在吗"));

  clearLog();
  // The count is the same before and after this pull, and the stream delivers it once.
  EXPECT_EQ(pullCounts(), std::vector<int>({6})) << "marked threads do not come again: the count stays";
  EXPECT_TRUE(service.requestsTo("/portal/markPull").empty());
  EXPECT_EQ(await(SiteMessageRepository::getUnreadNum()), 6);
}

TEST_F(SiteMessageTest, StreamDeliversTheCountBeforeAndAfterOnlyWhenTheyMatter) {
  signInWithProfile();
  storeSubject("old", 3);
  service.setAnswer("/portal/pullMessage", pulled(json::array()));
  EXPECT_EQ(pullCounts(), std::vector<int>({3}));

  // An entity with no field set matches every row, so this empties the table. Otherwise the next
  // stream would begin with the old thread's 3.
  await(DatabaseService::remove(LocalMessageSubject{}));
  // Both messages come from another sender, so the count goes from 0, which is not delivered, to
  // 2.
  service.setAnswer("/portal/pullMessage", pulled(json::array({subject("new", 12, {body(11), body(12)})})));
  EXPECT_EQ(pullCounts(), std::vector<int>({2}));

  // The same pull again changes nothing: one row per message, the count stays.
  EXPECT_EQ(pullCounts(), std::vector<int>({2}));
  EXPECT_EQ(bodies("new").size(), 2u);
  EXPECT_EQ(await(DatabaseService::count(LocalMessageSubject{})), 1);
}

TEST_F(SiteMessageTest, MessagesAreKnownByIdAndSubject) {
  signInWithProfile();
  service.setAnswer("/portal/pullMessage",
                    pulled(json::array({subject("a", 7, {body(7)}), subject("b", 7, {body(7), body(8, "10001")})})));
  // Were the id alone the key, the second 7 would be taken for a repeat and the count would be 1.
  EXPECT_EQ(pullCounts(), std::vector<int>({2})) << "7 twice in two threads; 8 is the user's own";
  ASSERT_EQ(bodies("a").size(), 1u);
  ASSERT_EQ(bodies("b").size(), 2u);
  EXPECT_EQ(bodies("b")[1].status, 1);
  EXPECT_EQ(bodies("b")[1].fromUserId, q("10001"));
  EXPECT_EQ(bodies("a")[0].content, q("c7"));
  EXPECT_EQ(bodies("a")[0].noticeTime, q("2024-01-02 03:04:05"));
}

TEST_F(SiteMessageTest, OnlyNewOrChangedThreadsAreMarked) {
  signInWithProfile();
  storeSubject("moved", 0, 5);
  storeSubject("same", 0, 5);
  storeSubject("talkative", 0, 5);
  // All three stored threads stand at 5. A new thread is marked if it has a number above zero: 4
  // is, 0 and null are not. A known one is marked if its number moved, 5 to 6, or if it brings
  // messages although the number is still 5. "same" does neither.
  service.setAnswer("/portal/pullMessage", pulled(json::array({
                                               subject("empty-new", 0),
                                               subject("unnumbered-new", std::nullopt),
                                               subject("numbered-new", 4),
                                               subject("moved", 6),
                                               subject("same", 5),
                                               subject("talkative", 5, {body(5)}),
                                           })));
  pullCounts();
  const std::vector<json> sent = marks();
  ASSERT_EQ(sent.size(), 1u);
  // The marks are expected in the order of the pull: 4, 6, 5. Ordered JSON compares its keys in
  // order too, so lastMessageId has to stand before messageType.
  const json expected =
      json::parse(R"({"markPulls":[{"lastMessageId":4,"messageType":1},{"lastMessageId":6,"messageType":1},)"
                  R"({"lastMessageId":5,"messageType":1}]})");
  EXPECT_EQ(sent[0], expected);

  clearLog();
  service.setAnswer("/portal/pullMessage", pulled(json::array({subject("same", 5)})));
  pullCounts();
  EXPECT_TRUE(marks().empty()) << "nothing to mark sends nothing";
}

TEST_F(SiteMessageTest, FailedPullEndsTheStreamAfterTheFirstCountAndStoresNothing) {
  signInWithProfile();
  storeSubject("old", 3);
  // The first count is read from the database before the request goes out, so it is delivered
  // although the request fails.
  service.setFault("api0", "/portal/pullMessage", {sample::FaultKind::Status, 502});
  std::vector<int> counts;
  const RepoOutcome<bool> outcome = pull(&counts);
  EXPECT_EQ(counts, std::vector<int>({3}));
  ASSERT_TRUE(outcome.transport);
  EXPECT_EQ(outcome.transport->status(), 502);
  EXPECT_EQ(await(DatabaseService::count(LocalMessageSubject{})), 1);

  service.clearFaults();
  // The transport succeeds here, but an object stands where the list of subjects belongs, so the
  // outcome is a refused answer and not a transport failure.
  service.setAnswer("/portal/pullMessage", sample::canned::envelope(200, R"({"messageSubjects":{}})"));
  // drain appends, so the 3 of the first stream has to go before the second is judged.
  counts.clear();
  EXPECT_TRUE(pull(&counts).refused);
  EXPECT_EQ(counts, std::vector<int>({3}));
}

TEST_F(SiteMessageTest, TwoPullsAtOnceKeepOneRowPerThread) {
  signInWithProfile();
  service.setAnswer("/portal/pullMessage", pulled(json::array({subject("x", 2, {body(1), body(2)})})));
  std::vector<int> first, second;
  // A QCoro task starts running when it is created, so both pulls are under way before the first
  // await. What each stream delivers depends on how they interleave, so only the final rows and
  // the total of 2, not 4, are checked.
  QCoro::Task<> a = drain(SiteMessageRepository::pullMessage(), &first);
  QCoro::Task<> b = drain(SiteMessageRepository::pullMessage(), &second);
  await(std::move(a));
  await(std::move(b));
  EXPECT_EQ(await(DatabaseService::count(LocalMessageSubject{})), 1);
  EXPECT_EQ(bodies("x").size(), 2u);
  EXPECT_EQ(await(SiteMessageRepository::getUnreadNum()), 2);
}

TEST_F(SiteMessageTest, ReadingAndWritingInAThread) {
  // The unread numbers match the messages inserted below: two in "s" and one in "t", 3 in all.
  // Reading "s" takes its 2 away and leaves 1.
  storeSubject("s", 2);
  storeSubject("t", 1);
  await(DatabaseService::insert(LocalMessageBody{.messageId = 1, .subject = q("s"), .status = 0}));
  await(DatabaseService::insert(LocalMessageBody{.messageId = 2, .subject = q("s"), .status = 0}));
  await(DatabaseService::insert(LocalMessageBody{.messageId = 3, .subject = q("t"), .status = 0}));
  EXPECT_EQ(await(SiteMessageRepository::getUnreadNum()), 3);

  await(SiteMessageRepository::setReaded(q("s")));
  EXPECT_EQ(await(SiteMessageRepository::getUnreadNum()), 1);
  for (const LocalMessageBody& b : bodies("s")) EXPECT_EQ(b.status, 1);
  EXPECT_EQ(bodies("t")[0].status, 0);

  // A line of the user's own under a temporary id, then the id the service gave it.
  // Time all but stands still, half a second into a second, so that the stored
  // time can be told in advance.
  platform::Clock::setScale(1e-6);
  // With the clock at 700 ms into a second this advances 800 ms, to 500 ms into the next one. The
  // second therefore cannot turn between the saving and the check of noticeTime.
  platform::Clock::advance(1500 - platform::Clock::nowMs() % 1000);
  await(SiteMessageRepository::saveLocalMessage(q("你好"), q("10001"), -1700000000000, q("t")));
  // The same temporary id goes into a second thread on purpose: the update below has to pick its
  // row by id and subject together.
  await(SiteMessageRepository::saveLocalMessage(q("另一处"), q("10001"), -1700000000000, q("s")));
  const std::vector<LocalMessageBody> mine =
      await(DatabaseService::selectList(LocalMessageBody{.messageId = -1700000000000}));
  ASSERT_EQ(mine.size(), 2u);
  EXPECT_EQ(mine[0].content, q("你好"));
  EXPECT_EQ(mine[0].status, 1);
  EXPECT_EQ(mine[0].messageEventType, 0);
  EXPECT_EQ(mine[0].fromUserId, q("10001"));
  EXPECT_EQ(mine[0].noticeTime, platform::Clock::now().toLocalTime().toString(q("yyyy-MM-dd HH:mm:ss")));
  EXPECT_EQ(mine[0].title, q("")) << "the other columns take their defaults";
  EXPECT_EQ(await(SiteMessageRepository::getUnreadNum()), 1) << "the user's own lines are not unread";

  await(SiteMessageRepository::updateLocalMessageId(4242, -1700000000000, q("t")));
  // Index 1 follows message 3 in "t"; in "s" the user's line comes after messages 1 and 2, at
  // index 2.
  EXPECT_EQ(bodies("t")[1].messageId, 4242);
  EXPECT_EQ(bodies("s")[2].messageId, -1700000000000) << "the same temporary id in another thread stays";
}

TEST_F(SiteMessageTest, AnotherAccountOrNobodySeesNoneOfAnAccountsMessagesAndNoneAreLost) {
  signInWithProfile();
  // Five and not six as in the first case: no line was sent to the support chat, so there is no
  // reply to count.
  EXPECT_EQ(pullCounts(), std::vector<int>({5}));
  const std::vector<LocalMessageSubject> first = await(SiteMessageRepository::subjects());
  ASSERT_FALSE(first.empty());
  const QString thread = *first.front().subject;
  const std::size_t lines = await(SiteMessageRepository::bodies(thread)).size();
  ASSERT_GT(lines, 0u);

  struct Step {
    std::optional<QString> userId;  // none: signed out
    bool seesTheirs;
  };
  // The owner comes back twice, after another account and after a plain sign-out, to show that the
  // rows were hidden in between and not deleted.
  const Step steps[] = {{q("10002"), false},
                        {std::nullopt, false},
                        {q(sample::ids::kUserId), true},
                        {std::nullopt, false},
                        {q(sample::ids::kUserId), true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.userId.value_or(q("signed out")).toStdString());
    if (step.userId) {
      // Only the profile changes here, not the token: the user id in it decides whose rows are
      // seen.
      UserService::to().saveProfile(QvUser{.userId = step.userId});
    } else {
      await(UserService::to().onLogout());
    }
    EXPECT_EQ(await(SiteMessageRepository::getUnreadNum()), step.seesTheirs ? 5 : 0);
    EXPECT_EQ(await(SiteMessageRepository::subjects()).size(), step.seesTheirs ? first.size() : 0u);
    EXPECT_EQ(await(SiteMessageRepository::bodies(thread)).size(), step.seesTheirs ? lines : 0u);
  }
  // The other account's own messages are its own: stored under the same subject, kept apart.
  UserService::to().saveProfile(QvUser{.userId = q("10002")});
  await(SiteMessageRepository::saveLocalMessage(q("第二个账号"), q("10002"), -5, thread));
  EXPECT_EQ(await(SiteMessageRepository::bodies(thread)).size(), 1u);
  UserService::to().saveProfile(QvUser{.userId = q(sample::ids::kUserId)});
  EXPECT_EQ(await(SiteMessageRepository::bodies(thread)).size(), lines);
  // Subjects reach the statements as bound values, whatever they hold.
  await(SiteMessageRepository::setReaded(q("x' OR '1'='1")));
  // Spliced into the statement, this text would make the condition true for every row and set the
  // count to 0. As a bound value it matches no thread, and the 5 stay.
  EXPECT_EQ(await(SiteMessageRepository::getUnreadNum()), 5);
}

}  // namespace
