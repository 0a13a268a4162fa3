// Comments with replies and likes, posting and deleting, paragraph counts.

#include "service_fixture.h"

#include <QCryptographicHash>

using sample_test::json;
using sample_test::ServiceTest;
namespace records = sample_test::records;

namespace {

// Checks the comment routes of the portal against the comments the service starts with: 12
// top-level ones on book 2001, some with replies. The helpers of the fixture build the request
// bodies, and tests read the effect of a post, deletion or vote by listing the comments again.
// Comments on a single paragraph use another route and are tied to the text by a sign, a hash
// which the tests compute from the chapter file on the static host. Positions in a listing shift
// when something is posted, because the newest comment comes first.
class CommentRoutesTest : public ServiceTest {
 protected:
  // A rootId of 0 lists top-level comments, and the id of a comment lists the replies under it. A
  // commentId that is not null narrows the list to that one comment. Pages hold 10.
  json comments(const std::string& subject, int rootId = 0, int pageNum = 1, json commentId = nullptr) {
    return postData("/portal/comments", {{"subjectId", subject},
                                         {"sort", nullptr},
                                         {"rootId", rootId},
                                         {"commentId", commentId},
                                         {"pageSize", 10},
                                         {"pageNum", pageNum}});
  }
  // A null parent posts a top-level comment, and a comment's id posts a reply to it. An empty
  // token posts as a signed-out user.
  httplib::Result postComment(const std::string& token, const std::string& content, json parent = nullptr,
                              const std::string& subject = "2001") {
    return post("/portal/postComments",
                {{"content", content},
                 {"parentCommentId", parent},
                 {"subjectId", subject},
                 {"bookId", nullptr},
                 {"chapterId", nullptr}},
                token);
  }
  json counts(const std::string& bookId, const std::string& chapterId) {
    return postData("/portal/countSectionComments", {{"bookId", bookId}, {"chapterId", chapterId}})["counts"];
  }
};

// A paragraph's sign computed the client's way from the served chapter text.
std::string sign(const std::string& paragraph) {
  // The hash covers the trimmed paragraph, so indentation and a trailing carriage return do not
  // change the sign. The prefix names chapter 200101 of book 2001, so this works for paragraphs of
  // that chapter only. A sign has 44 characters: 12 of prefix and 32 hex digits.
  return "2001_200101_" +
         QCryptographicHash::hash(QString::fromStdString(paragraph).trimmed().toUtf8(), QCryptographicHash::Md5)
             .toHex()
             .toStdString();
}

}  // namespace

TEST_F(CommentRoutesTest, AnswersHaveTheTypesOfTheirRecords) {
  const json page = comments("2001");
  EXPECT_EQ(sample_test::typeErrors(page, {{"total", "integer"}, {"list", json::array({records::comment()})}}),
            std::vector<std::string>());
  const json& withReplies = page["list"][0];
  ASSERT_FALSE(withReplies["replies"].empty());
  EXPECT_EQ(sample_test::typeErrors(withReplies["replies"][0]["at"],
                                    {{"userId", "text"}, {"nickname", "text"}, {"portraitUrl", "text"}}),
            std::vector<std::string>());
  EXPECT_TRUE(withReplies["at"].is_null()) << "a top-level comment answers nobody";
  EXPECT_EQ(
      sample_test::typeErrors(counts("2001", "200101"), json::array({json{{"sign", "text"}, {"num", "integer"}}})),
      std::vector<std::string>());
  json posted = envelope(postComment(signIn(), "好看"))["data"];
  json schema = records::comment();
  // The answer to a post is checked against the comment record without its replies.
  schema.erase("replies");
  EXPECT_EQ(sample_test::typeErrors(posted, schema), std::vector<std::string>());
}

TEST_F(CommentRoutesTest, PagesOfTenAndThreadsOfReplies) {
  const json first = comments("2001");
  // The total counts top-level comments only: 10 on the first page and 2 on the second, while the
  // 3 replies of the first comment are not included.
  EXPECT_EQ(first["total"], 12);
  EXPECT_EQ(first["list"].size(), 10u);
  EXPECT_EQ(comments("2001", 0, 2)["list"].size(), 2u);
  const json& top = first["list"][0];
  EXPECT_EQ(top["repliesTotal"], 3);
  const int root = top["commentId"];
  const json thread = comments("2001", root);
  ASSERT_EQ(thread["list"].size(), 3u);
  // Replies at any depth of this thread carry the top comment's id as rootId. Whom a reply answers
  // is told by parentCommentId, as the next check shows.
  for (const json& reply : thread["list"]) EXPECT_EQ(reply["rootId"], root);
  EXPECT_EQ(thread["list"][1]["parentCommentId"], thread["list"][0]["commentId"]) << "a reply to a reply";
  // With rootId 0 the commentId picks out a single top-level comment.
  const json one = comments("2001", 0, 1, root);
  ASSERT_EQ(one["list"].size(), 1u);
  EXPECT_EQ(one["list"][0]["commentId"], root);
  // The rootId is sent as the text "0" instead of a number, which is refused with 501.
  EXPECT_EQ(envelope(post("/portal/comments", {{"subjectId", "2001"}, {"rootId", "0"}}))["code"], 501);
}

TEST_F(CommentRoutesTest, SignedInUsersPostReplyAndDeleteTheirOwn) {
  EXPECT_EQ(envelope(postComment("", "匿名"))["code"], 401);
  const std::string reader = signIn();
  const std::string other = signIn(sample::ids::kPoorMobile, sample::ids::kPoorPassword);
  const json mine = envelope(postComment(reader, "我的评论"))["data"];
  EXPECT_EQ(mine["userId"], sample::ids::kUserId);
  EXPECT_EQ(comments("2001")["list"][0]["commentId"], mine["commentId"]) << "newest first";
  const json reply = envelope(postComment(other, "回复你", mine["commentId"]))["data"];
  // The answered comment is itself top-level, so it becomes the root of the thread.
  EXPECT_EQ(reply["rootId"], mine["commentId"]);
  EXPECT_EQ(reply["at"]["userId"], sample::ids::kUserId);
  EXPECT_EQ(envelope(postComment(reader, ""))["code"], 501);
  EXPECT_EQ(envelope(postComment(reader, "x", 999999))["code"], 600) << "no such comment to answer";

  // The body names the comment's author whoever asks, so the different answers to the two calls
  // below come from the token alone.
  auto remove = [&](const json& c, const std::string& token) {
    return envelope(post("/portal/delComments",
                         {{"commentId", c["commentId"]}, {"subjectId", "2001"}, {"userId", c["userId"]}},
                         token))["code"];
  };
  EXPECT_EQ(remove(mine, other), 600) << "only the author deletes";
  EXPECT_EQ(remove(mine, reader), 200);
  // Back at the starting total, which also shows that the refused posts above stored nothing.
  EXPECT_EQ(comments("2001")["total"], 12);
  EXPECT_TRUE(comments("2001", mine["commentId"])["list"].empty()) << "its replies went with it";
}

TEST_F(CommentRoutesTest, LikesAndBoredomCountOncePerUser) {
  const std::string reader = signIn();
  // Nothing is posted in this test, so index 1 stays the same comment in the later listings.
  const json c = comments("2001")["list"][1];
  const int likes = c["clickLike"];
  // Type "1" is a like and "2" boredom. Action "1" sets the vote and "2" takes it back.
  auto evaluate = [&](const char* type, const char* action) {
    return envelope(
        post("/portal/evaluate", {{"commentId", c["commentId"]}, {"type", type}, {"action", action}}, reader))["code"];
  };
  EXPECT_EQ(evaluate("1", "1"), 200);
  // A repeated like is answered with 200 as well, but the count below has risen by one, not two.
  EXPECT_EQ(evaluate("1", "1"), 200);
  EXPECT_EQ(comments("2001")["list"][1]["clickLike"], likes + 1);
  EXPECT_EQ(evaluate("2", "1"), 200);
  EXPECT_EQ(comments("2001")["list"][1]["boredom"], c["boredom"].get<int>() + 1);
  EXPECT_EQ(evaluate("1", "2"), 200);
  EXPECT_EQ(comments("2001")["list"][1]["clickLike"], likes);
  // There is no type "3", so the request is refused.
  EXPECT_EQ(evaluate("3", "1"), 501);
}

TEST_F(CommentRoutesTest, ParagraphCountsUseTheSignsOfTheChapterText) {
  httplib::Client c("127.0.0.1", service.port("static"));
  const std::string text = c.Get("/files/2001/200101/200101.txt")->body;
  std::vector<std::string> paragraphs;
  // split keeps empty parts, so the indexes used below count lines of the file, blank ones
  // included.
  for (const QString& p : QString::fromStdString(text).split(QLatin1Char('\n'))) paragraphs.push_back(p.toStdString());
  std::map<std::string, int> byParagraph;
  for (const json& count : counts("2001", "200101")) byParagraph[count["sign"]] = count["num"];
  // Comparing whole maps also shows that no other paragraph has a count. Paragraphs without
  // comments are left out of the answer instead of being listed with 0.
  EXPECT_EQ(byParagraph, (std::map<std::string, int>{{sign(paragraphs[0]), 2}, {sign(paragraphs[2]), 1}}));

  // A paragraph comment has the sign as its subjectId, where a comment on a book has the book's
  // id.
  const json posted = envelope(post("/portal/postSectionComments",
                                    {{"content", "这一段好"},
                                     {"parentCommentId", nullptr},
                                     {"subjectId", sign(paragraphs[4])},
                                     {"bookId", "2001"},
                                     {"chapterId", "200101"}},
                                    signIn()))["data"];
  EXPECT_EQ(posted["subjectId"], sign(paragraphs[4]));
  // Two counted paragraphs become three, because paragraph 4 had no comments before.
  EXPECT_EQ(counts("2001", "200101").size(), 3u);
  EXPECT_TRUE(counts("2001", "200102").empty());
}

TEST_F(CommentRoutesTest, ReportsNeedAShortReason) {
  const std::string reader = signIn();
  const json c = comments("2001")["list"][0];
  auto report = [&](const std::string& reason) {
    return envelope(post("/portal/tipOff", {{"commentId", c["commentId"]}, {"content", reason}}, reader))["code"];
  };
  EXPECT_EQ(report("广告"), 200);
  // The expression yields 51 characters, one more than allowed.
  EXPECT_EQ(report(std::string(51 * 3, 'x').substr(0, 51)), 501) << "at most 50 characters";
  EXPECT_EQ(report(""), 501);
  // Looks into the service's own data: the accepted report is stored, the two refused ones are
  // not.
  service.catalogue().with([](sample::CatalogueData& d) { EXPECT_EQ(d.reports.size(), 1u); });
}
