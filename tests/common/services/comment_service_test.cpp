#include "common/services/comment_service.h"

#include "account_fixture.h"

namespace {

using account_testing::AccountTest;
using testing_support::await;

class CommentServiceTest : public AccountTest {
 protected:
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
  const Case cases[] = {{0, {}}, {1, numbered(1)}, {100, numbered(100)}, {101, numbered(80)}, {250, numbered(80)}};
  for (const Case& c : cases) {
    await(StorageService::to().setList(QLatin1String(StorageKeys::kUserCommonClickLike), numbered(c.stored)));
    await(StorageService::to().setList(QLatin1String(StorageKeys::kUserCommonBoredom), numbered(c.stored)));
    restart();
    EXPECT_EQ(CommentService::to().likedIds(), c.loaded) << c.stored;
    EXPECT_EQ(CommentService::to().boredIds(), c.loaded) << c.stored;
  }
}

TEST_F(CommentServiceTest, ArrangeMarksTheUsersOwnCommentsAndNeverClearsAMark) {
  await(StorageService::to().setList(QLatin1String(StorageKeys::kUserCommonClickLike), {"7", "9"}));
  await(StorageService::to().setList(QLatin1String(StorageKeys::kUserCommonBoredom), {"9", "11"}));
  restart();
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
  CommentService::to().toComments(QStringLiteral("2001"), QStringLiteral("青石记"));
  EXPECT_EQ(pushed.names, QStringList({"/comment", "/comment"}));
  EXPECT_EQ(pushed.arguments.last().value(QStringLiteral("subjectId")).toString(), QStringLiteral("2001"));
  EXPECT_EQ(pushed.arguments.last().value(QStringLiteral("title")).toString(), QStringLiteral("青石记"));
}

}  // namespace
