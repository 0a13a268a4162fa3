// The community screens as a person meets them: the message centre from the mine tab,
// a notice list and the comment pages it leads to, whatever the length of the texts
// the service sends; the window keeps its design size throughout.

#include "catalogue.h"
#include "platform/screen_adaptation.h"
#include "support/flow/flow_fixture.h"

#include <QWidget>

namespace {

using flow::containing;
using flow::icon;
using flow::named;

// Eighty characters, as a server may send for a subject's or a jump's title.
const QString kLongTitle =
    QStringLiteral("关于本周评论区活动与新书推荐的特别说明").repeated(4) + QStringLiteral("请您查看");

class CommunityFlow : public flow::FlowTest {
 protected:
  void SetUp() override {
    flow::FlowTest::SetUp();
    ASSERT_EQ(kLongTitle.size(), 80);
    const std::string title = kLongTitle.toStdString();
    service.catalogue().with([&](sample::CatalogueData& d) {
      for (sample::MessageThread& thread : d.threads)
        if (thread.userId == sample::ids::kUserId && thread.subject == "notice_comment") thread.title = title;
      for (sample::Message& m : d.messages)
        if (m.subject == "notice_comment" && m.jumpType == 2)
          m.jumpParam = R"({"subjectId":"2001","title":")" + title + R"("})";
    });
  }

  QSize windowSize() { return me().window()->size(); }

  // "/message" from the mine tab's message button.
  ::testing::AssertionResult openMessages() {
    ::testing::AssertionResult step = me().click("我的");
    if (step) step = me().click(icon("chat_bubble_outline"));
    if (step) step = me().waitForRoute("/message");
    return step;
  }

  // The long title, as far as a line shows it.
  static flow::Target longTitle() { return containing(kLongTitle.left(8)); }
};

TEST_F(CommunityFlow, ANoticeWithAnEightyCharacterTitleKeepsTheWindowAtItsDesignSize) {
  ASSERT_NO_FATAL_FAILURE(start({.signedIn = true}));
  ASSERT_TRUE(openMessages());
  ASSERT_TRUE(me().waitFor(longTitle()));
  EXPECT_EQ(windowSize(), platform::ScreenAdaptation::kDesignSize);
  // Each subject has unread notices: a mark on its picture, whole.
  ASSERT_TRUE(me().waitFor(named("UnreadMark")));
  for (const flow::Seen& mark : me().findAll(named("UnreadMark"))) {
    EXPECT_GE(mark.rect.width(), 19);
    EXPECT_EQ(mark.rect.size(), mark.widget->size()) << "the mark is not clipped";
  }
  me().shot("messages");

  ASSERT_TRUE(me().click(longTitle()));
  ASSERT_TRUE(me().waitFor("点击查看 >"));
  EXPECT_EQ(windowSize(), platform::ScreenAdaptation::kDesignSize) << "the notice list's bar cuts the title";
  const std::optional<flow::Seen> bar = me().find(longTitle());
  ASSERT_TRUE(bar);
  EXPECT_LE(bar->rect.right(), windowSize().width()) << "the title ends inside the window";
  EXPECT_TRUE(bar->text.endsWith(QChar(0x2026))) << "cut with an ellipsis: " << bar->text.toStdString();
  me().shot("notices");

  // The newest notice leads to the comments, under the jump's long title.
  ASSERT_TRUE(me().click("点击查看 >"));
  ASSERT_TRUE(me().waitForRoute("/comment"));
  ASSERT_TRUE(me().waitFor("推荐给朋友了"));
  EXPECT_TRUE(me().shows(longTitle()));
  EXPECT_EQ(windowSize(), platform::ScreenAdaptation::kDesignSize);
  me().shot("comments");

  // Back through both pages: the window stays as it was, and the read subject has no mark left.
  ASSERT_TRUE(me().click(icon("arrow_back")));
  ASSERT_TRUE(me().waitForRoute("/message_info"));
  ASSERT_TRUE(me().click(icon("arrow_back")));
  ASSERT_TRUE(me().waitForRoute("/message"));
  EXPECT_EQ(windowSize(), platform::ScreenAdaptation::kDesignSize);
  EXPECT_FALSE(me().shows("0")) << "a read subject shows no mark";
  me().shot("messages-again");

  // A book notice: its picture, 70 x 90, beside its text.
  ASSERT_TRUE(me().click("系统通知"));
  ASSERT_TRUE(me().waitFor(named("NoticeCover")));
  const std::optional<flow::Seen> cover = me().find(named("NoticeCover"));
  const std::optional<flow::Seen> text = me().find(containing("已上架"));
  ASSERT_TRUE(cover && text) << me().describeScreen().toStdString();
  EXPECT_EQ(cover->rect.size(), QSize(70, 90));
  EXPECT_GT(text->rect.left(), cover->rect.right()) << "the text beside the picture";
  EXPECT_LT(text->rect.top(), cover->rect.bottom()) << "not below it";
  EXPECT_LE(text->rect.right(), windowSize().width() - 12) << "inside its card, nothing scrolls sideways";
  EXPECT_EQ(windowSize(), platform::ScreenAdaptation::kDesignSize);
  me().shot("book-notice");
}

TEST_F(CommunityFlow, TheCommentPagesKeepLineBreaksAndKeepLargeCountsOffTheTime) {
  service.catalogue().with([](sample::CatalogueData& d) {
    sample::Comment comment;
    comment.commentId = d.nextId();
    comment.subjectId = sample::ids::kNovelBook;
    comment.userId = "10003";
    comment.content = "第一行\n第二行";
    comment.createTime = "2024-05-20 21:30:00";
    comment.clickLike = 2000000000;
    comment.boredom = 1900000000;
    d.comments.push_back(comment);
    sample::Comment reply = comment;
    reply.commentId = d.nextId();
    reply.userId = "10004";
    reply.content = "gjpqy, quite right";
    reply.rootId = reply.parentCommentId = comment.commentId;
    reply.clickLike = reply.boredom = 0;
    d.comments.push_back(reply);
  });
  ASSERT_NO_FATAL_FAILURE(start({.signedIn = true}));
  ASSERT_TRUE(openMessages());
  ASSERT_TRUE(me().click(longTitle()));
  ASSERT_TRUE(me().click("点击查看 >"));
  ASSERT_TRUE(me().waitForRoute("/comment"));

  // The newest comment comes first, its two lines one under the other.
  ASSERT_TRUE(me().waitFor("第二行"));
  const std::optional<flow::Seen> first = me().find("第一行");
  const std::optional<flow::Seen> second = me().find("第二行");
  ASSERT_TRUE(first && second) << me().describeScreen().toStdString();
  EXPECT_GE(second->rect.top(), first->rect.bottom() - 1) << "the break stays a break";
  EXPECT_EQ(second->rect.left(), first->rect.left());

  // Counts of ten digits leave the time its own place.
  const std::optional<flow::Seen> likes = me().find("2000000000");
  const std::optional<flow::Seen> time = me().find(containing("2024"));
  ASSERT_TRUE(likes && time) << me().describeScreen().toStdString();
  EXPECT_LT(time->rect.right(), likes->rect.left()) << "the time ends before the counts";
  me().shot("large-counts");

  // Its reply line opens the thread.
  ASSERT_TRUE(me().click(containing("gjpqy")));
  ASSERT_TRUE(me().waitForRoute("/comment_info"));
  EXPECT_TRUE(me().waitFor("相关回复共1条"));
  EXPECT_TRUE(me().waitFor("gjpqy, quite right"));
  EXPECT_EQ(windowSize(), platform::ScreenAdaptation::kDesignSize);
  me().shot("thread");
}

}  // namespace
