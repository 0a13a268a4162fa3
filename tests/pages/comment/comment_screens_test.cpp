// "/comment", "/comment_info" and "/message" opened through the route table over
// the sample service, offscreen at the design size. With ORVELLE_SCREENSHOTS set
// to a folder, each screen is saved there for a look by eye.

#include "common/services/account_fixture.h"
#include "common/widgets/corner_mark_widget.h"
#include "data/modle/local_message_body.h"
#include "data/modle/local_message_subject.h"
#include "data/service/database/database_service.h"
#include "data/service/database/local_database.h"
#include "pages/comment/comment_info_widget.h"
#include "pages/comment/comment_plugins.h"
#include "pages/comment/controller/info_comment_controller.h"
#include "pages/comment/widget/replise_message_widget.h"
#include "pages/comment/widget/write_bottom_widget.h"
#include "pages/message/message_page.h"
#include "pages/message/message_plugins.h"
#include "platform/clock.h"
#include "support/qt_text.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {

using account_testing::AccountTest;
using testing_support::await;
using testing_support::spinUntil;

using testing_support::q;

// Opens real pages by route name in the fixture's window and judges them by the texts they show.
// Content arrives asynchronously, so a test first waits with shows() for a text that marks the
// page as loaded and then checks the rest with labels() directly.
class CommentScreensTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    // Real time: the lists' requests keep their whole time-outs on a loaded machine
    // (a faster clock cuts them to a fraction of a second); nothing here waits on a timer.
    platform::Clock::setScale(1);
    CommentPlugins::install();
    MessagePlugins::install();
    window->show();
  }
  // The texts shown: the labels', and those the comment rows paint.
  QStringList labels() const {
    QStringList out;
    // Visibility is tested relative to the window, so labels that are hidden themselves or sit in
    // a hidden parent, such as a covered page, are left out.
    for (const QLabel* label : window->findChildren<QLabel*>())
      if (label->isVisibleTo(window.get())) out << label->text();
    // These rows paint their text themselves and have no QLabel for it, so they are asked
    // separately.
    for (const RepliseMessageWidget* row : window->findChildren<RepliseMessageWidget*>())
      if (row->isVisibleTo(window.get())) out << row->texts();
    return out;
  }
  // Repeats the search until the text turns up or spinUntil gives up. The match is on a label's
  // whole text, not on a part of it.
  bool shows(const char* text) {
    return spinUntil([&] { return labels().contains(q(text)); });
  }
  void shoot(const char* name) {
    const QString folder = qEnvironmentVariable("ORVELLE_SCREENSHOTS");
    if (folder.isEmpty()) return;
    // The condition is never true, so the wait runs its full length. It is reached only when a
    // folder is set, and ordinary runs do not pay for it.
    spinUntil([] { return false; }, 800);  // pictures arrive for a look by eye only
    window->grab().save(folder + QLatin1Char('/') + q(name) + q(".png"));
  }
};

TEST_F(CommentScreensTest, TheCommentPagesListASubjectAndAThread) {
  // The title is passed along as an argument, so it shows separately from the comments, which have
  // to be fetched; hence the two waits below.
  navigator->pushNamed(q("/comment"), {{q("subjectId"), q("2001")}, {q("title"), q("青石记")}});
  ASSERT_TRUE(shows("青石记"));
  ASSERT_TRUE(shows("推荐给朋友了"));
  EXPECT_TRUE(labels().contains(q("登陆后发表评论")));
  shoot("comment");

  // Signed out, the write bar sends to sign in.
  auto* bar = window->findChild<WriteBottomWidget*>();
  ASSERT_NE(bar, nullptr);
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(100, 20));
  EXPECT_EQ(pushed.names.last(), q("/sign_in"));
  // The first pop leaves the sign-in page, the second the comment page, so the thread opens
  // without either on top of the stack.
  navigator->pop();
  navigator->pop();

  signIn();
  // Goes through the service's own navigation, which has to find the root comment for the page;
  // the next test shows the page opened without one.
  CommentService::to().toDetailPage(q("2001"));
  ASSERT_TRUE(shows("评论详情"));
  ASSERT_TRUE(shows("相关回复共3条"));
  // A reply to a reply names whom it answers.
  EXPECT_TRUE(spinUntil([&] { return labels().filter(q("第三章确实好看")).value(0).startsWith(QLatin1Char('@')); }));
  // The same bar invites the user to write now; signed out it asked for a sign-in.
  EXPECT_TRUE(labels().contains(q("写条评论")));
  shoot("comment_info");
}

TEST_F(CommentScreensTest, ACommentPageWithoutItsRootAsksForNothingAndWritesNothing) {
  signIn();
  navigator->pushNamed(q("/comment_info"), {{q("subjectId"), q("2001")}});
  auto* page = window->findChild<CommentInfoWidget*>();
  ASSERT_NE(page, nullptr);
  // Waiting for the empty state lets the page's first load finish, so the check at the end that no
  // request was sent does not come too early.
  ASSERT_TRUE(
      spinUntil([&] { return page->controller()->pullRefresherOrdinaryController().viewState() == ViewState::empty; }));
  EXPECT_FALSE(page->controller()->rootQvCommentVO.has_value());
  // The user is signed in, so the click gets past the sign-in step and meets the absent root,
  // which is answered with a tip.
  QTest::mouseClick(page->writeBar(), Qt::LeftButton, {}, QPoint(100, 20));
  EXPECT_EQ(tipShown(), std::pair(q("提示"), q("评论不存在")));
  EXPECT_TRUE(service.requestsTo("/portal/comments").empty());
}

TEST_F(CommentScreensTest, TheMessageCentreShowsSubjectsWithTheirMarks) {
  // Declared first so that the folder outlives the database in it; QTemporaryDir removes the
  // folder when the test function ends.
  QTemporaryDir folder;
  await(LocalDatabase::init(folder.filePath(q("my_database.db"))));
  signIn();
  await(DatabaseService::insert(LocalMessageSubject{
      .subject = q("notice_system"), .title = q("系统通知"), .subtitle = q(""), .unreadNum = 150, .messageType = 1}));
  await(DatabaseService::insert(LocalMessageSubject{.subject = q("10000_10001"),
                                                    .title = q("联系客服"),
                                                    .subtitle = q("您好"),
                                                    .lastNoticeTime = q("2024-05-03 21:00:00"),
                                                    .unreadNum = 0,
                                                    .messageType = 0}));
  // A conversation with another user id in its subject. It lies in the same table but must not be
  // listed for the signed-in user.
  await(DatabaseService::insert(
      LocalMessageSubject{.subject = q("10000_10002"), .title = q("别人的对话"), .messageType = 0}));
  navigator->pushNamed(q("/message"));
  ASSERT_TRUE(shows("消息"));
  ASSERT_TRUE(shows("系统通知"));
  EXPECT_TRUE(labels().contains(q("还没有新通知~")));
  EXPECT_TRUE(labels().contains(q("您好")));
  EXPECT_FALSE(labels().contains(q("别人的对话")));
  shoot("message");

  // 150 unread read "99+", whole inside the picture's top right corner; a read subject has no mark.
  auto* centre = window->findChild<MessagePage*>();
  ASSERT_NE(centre, nullptr);
  // The mark is found by its object name within one row. A row without it gives a null pointer,
  // which the two asserts below catch.
  const auto markOf = [&](int row) { return centre->rowAt(row)->findChild<CornerMarkWidget*>(q("UnreadMark")); };
  ASSERT_NE(markOf(0), nullptr);
  ASSERT_NE(markOf(1), nullptr);
  CornerMarkWidget* many = markOf(0);
  EXPECT_TRUE(many->isVisibleTo(window.get()));
  EXPECT_EQ(many->accessibleName(), q("99+"));
  EXPECT_GE(many->width(), 19);
  // visibleRegion() leaves out what parent widgets cut off, so it equals the full rectangle only
  // when the whole mark can be painted.
  EXPECT_EQ(many->visibleRegion().boundingRect(), many->rect()) << "not clipped by the picture";
  // QRect::right() is left plus width minus one, so a mark that touches the picture's right edge
  // ends at kImageSize - 1.
  EXPECT_EQ(many->geometry().right(), MessagePage::kImageSize - 1);
  EXPECT_FALSE(markOf(1)->isVisibleTo(window.get())) << "a count of 0 shows no mark";

  // The dialogue opens as a chat, its lines by side.
  await(DatabaseService::insert(LocalMessageBody{.messageId = 1,
                                                 .subject = q("10000_10001"),
                                                 .noticeTime = q("2024-05-03 20:00:00"),
                                                 .content = q("您好，有什么可以帮您？"),
                                                 .fromUserId = q("10000")}));
  // Sent by 10001, while the line above comes from 10000, so the chat has one line from each side.
  await(DatabaseService::insert(LocalMessageBody{.messageId = -3,
                                                 .subject = q("10000_10001"),
                                                 .noticeTime = q("2024-05-03 20:10:00"),
                                                 .content = q("章节买了打不开"),
                                                 .fromUserId = q("10001")}));
  auto* page = window->findChild<MessagePage*>();
  ASSERT_NE(page, nullptr);
  QWidget* row = page->rowAt(1);
  ASSERT_NE(row, nullptr);
  // Row 0 is the system notice and row 1 the conversation, so this click has to open the chat
  // page.
  QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(100, 30));
  ASSERT_TRUE(shows("章节买了打不开"));
  EXPECT_TRUE(labels().contains(q("您好，有什么可以帮您？")));
  EXPECT_EQ(navigator->current()->name(), q("/dialogue_chat"));
  shoot("chat");
  navigator->pop();
  navigator->pop();
  // Widgets given to deleteLater() go away only when their event is handled. Sending those events
  // here destroys such widgets before the database they may read from is closed.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  await(LocalDatabase::close());
}

}  // namespace
