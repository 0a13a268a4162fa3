// The comment views offscreen: what a row shows for its comment, the report
// dialog's limit, and a comment posted from the paragraph sheet showing in its list.

#include "common/services/account_fixture.h"
#include "common/widgets/my_cupertino_dialog.h"
#include "pages/comment/controller/section_comments_controller.h"
#include "pages/comment/quiet_reader.h"
#include "pages/comment/section/comments_section_widget.h"
#include "pages/comment/widget/replies_text.h"
#include "pages/comment/widget/replise_message_widget.h"
#include "pages/comment/widget/tip_off_widget.h"
#include "pages/comment/widget/write_bottom_widget.h"
#include "support/qt_text.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

namespace {

using account_testing::AccountTest;
using testing_support::await;
using testing_support::spinUntil;

using testing_support::q;

// A fixture with one helper: it reads a widget tree back as strings, so a test can ask for a text
// without knowing whether a QLabel or a painted comment row shows it.
class CommentViewsTest : public AccountTest {
 protected:
  // The texts shown: the labels', and those the comment rows paint.
  static QStringList labels(const QWidget* root) {
    QStringList out;
    for (const QLabel* label : root->findChildren<QLabel*>()) out << label->text();
    // findChildren returns descendants and leaves out the root, so a root that is itself a comment
    // row is put in by hand. For another kind of root the cast gives null, which the loop below
    // skips.
    QList<const RepliseMessageWidget*> rows{qobject_cast<const RepliseMessageWidget*>(root)};
    for (const RepliseMessageWidget* row : root->findChildren<RepliseMessageWidget*>()) rows << row;
    for (const RepliseMessageWidget* row : rows)
      if (row) out << row->texts();
    return out;
  }
};

// The cases take user 10001 as the signed-in one. The slot at the end of a row holds a delete
// button on the user's own comment and a report button on one by another author or with no author.
TEST_F(CommentViewsTest, ARowShowsItsCommentsPartsAndTheRightSlot) {
  signIn();
  struct Case {
    const char* name;
    QvCommentVO comment;
    bool withDelete;
    bool deleteShown;
    bool reportShown;
    QString content;
  };
  const Case cases[] = {
      {"mine", {.userId = q("10001"), .content = q("我的"), .commentId = 1}, true, true, false, q("我的")},
      {"someone else's",
       {.userId = q("10003"), .content = q("别人的"), .commentId = 2},
       true,
       false,
       true,
       q("别人的")},
      {"no author", {.content = q("无名"), .commentId = 3}, true, false, true, q("无名")},
      {"no slot", {.userId = q("10001"), .content = q("预览"), .commentId = 4}, false, false, false, q("预览")},
      {"a reply to a reply",
       {.userId = q("10003"), .content = q("同意"), .commentId = 5, .at = QvUser{.nickname = q("墨香")}},
       true,
       false,
       true,
       q("@墨香 :同意")},
      {"markup in the text",
       {.userId = q("10003"), .content = q("<b>粗</b>&amp;"), .commentId = 6},
       true,
       false,
       true,
       q("<b>粗</b>&amp;")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The delete callback decides whether the row has a slot at all. With an empty std::function
    // neither button is made, even for the user's own comment, as the "no slot" case shows. Whose
    // comment it is comes in separately, from isBy.
    RepliseMessageWidget row(
        c.comment, nullptr, [] {}, [] {}, [] {}, c.withDelete ? std::function<void()>([] {}) : nullptr,
        BaseCommentController::isBy(c.comment, UserService::to().userId()));
    EXPECT_EQ(row.deleteButton() != nullptr, c.deleteShown);
    EXPECT_EQ(row.reportButton() != nullptr, c.reportShown);
    // For a reply to a reply the content starts with the nickname it answers, so 同意 becomes "@墨香
    // :同意". Tags and entities in a comment have to come through unchanged.
    EXPECT_EQ(row.content(), c.content);
    EXPECT_TRUE(row.texts().contains(c.content)) << "shown as plain text";
  }
  // Counts of 0 or none show nothing; the preview hides the reply button.
  RepliseMessageWidget preview({.clickLike = 0, .boredom = 7, .content = q("x")}, nullptr, {}, {}, {}, {}, false,
                               false);
  // The last constructor argument, false here, leaves the reply button out, so callers have to
  // expect null from replyButton.
  EXPECT_EQ(preview.replyButton(), nullptr);
  EXPECT_FALSE(labels(&preview).contains(q("0")));
  EXPECT_TRUE(labels(&preview).contains(q("7")));
}

// The thumbs are drawn in blue while marked, grey otherwise.
TEST_F(CommentViewsTest, AMarkedThumbIsBlueAndAnUnmarkedOneIsNot) {
  // One matching pixel is enough. A grey or white pixel cannot match, because its channels are
  // equal and blue above 180 rules out red below 90.
  const auto hasBlue = [](QWidget* button) {
    const QImage shot = button->grab().toImage();
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        if (c.blue() > 180 && c.red() < 90 && c.green() > 100 && c.green() < 170) return true;
      }
    return false;
  };
  struct Case {
    const char* name;
    bool liked, bored;
  };
  // Each thumb is checked in every case, so a mark that coloured the other thumb as well would
  // fail too.
  for (const Case& c : {Case{"liked", true, false}, Case{"bored", false, true}, Case{"neither", false, false}}) {
    SCOPED_TRACE(c.name);
    QvCommentVO comment{.content = q("x"), .commentId = 1};
    comment.liked = c.liked;
    comment.bored = c.bored;
    RepliseMessageWidget row(
        comment, nullptr, [] {}, [] {}, [] {}, {}, false);
    // The row has its size and is shown before the thumbs are grabbed, since it places its own
    // parts.
    row.resize(375, row.sizeHint().height());
    row.show();
    EXPECT_EQ(hasBlue(row.likeButton()), c.liked);
    EXPECT_EQ(hasBlue(row.dislikeButton()), c.bored);
  }
}

// The row places its own parts: for each width the content wraps anew, the buttons
// stay on their lines without overlapping, the reply card gets the room its lines
// need (no more), and only a tap that starts and ends on the content replies.
TEST_F(CommentViewsTest, ARowLaysItsPartsOutForItsWidthAndRepliesOnlyToATapOnItsContent) {
  // The author is 10003 and not the signed-in user, so the slot holds the report button that the
  // geometry checks below need.
  signIn();
  QvCommentVO comment{
      .userId = q("10003"),
      .nickname = q("听风者"),
      .clickLike = 12,
      .content = QString(60, QChar(u'字')),
      .commentId = 9,
      .createTime = q("2024-05-17 20:56:00"),
      .repliesTotal = 5,
      .replies = {{.nickname = q("甲"), .content = q("一")}, {.nickname = q("乙"), .content = q("二")}}};
  int replies = 0;
  // The card of reply lines goes into the row, and its geometry is read in the row's coordinates
  // below.
  auto* lines = new RepliesText(comment, [] {});
  RepliseMessageWidget row(
      comment, lines, [] {}, [] {}, [&] { ++replies; }, [] {}, false);
  ASSERT_NE(row.reportButton(), nullptr);
  row.show();
  // Carried from one width to the next. At 375 the content has to be taller than 0, and at 250
  // taller than it was at 375, which proves that it wrapped anew.
  int contentHeight = 0;
  for (int width : {375, 250}) {
    SCOPED_TRACE(width);
    row.resize(width, row.heightForWidth(width));
    // A resize can leave layout requests in the event queue. Delivering them and activating the
    // card's own layout makes the rectangles read below belong to this width.
    QCoreApplication::sendPostedEvents();
    lines->layout()->activate();
    EXPECT_GT(row.contentRect().height(), contentHeight) << "the content wraps at the width";
    contentHeight = row.contentRect().height();
    const QRect like = row.likeButton()->geometry();
    const QRect dislike = row.dislikeButton()->geometry();
    const QRect report = row.reportButton()->geometry();
    EXPECT_LT(like.right(), dislike.left());
    EXPECT_LT(dislike.right(), report.left());
    // QRect::right is the last column inside the rectangle, one less than left plus width. With a
    // margin of 16 that is 358 in a row 375 wide and 233 in one 250 wide.
    EXPECT_EQ(report.right(), width - 16 - 1);
    EXPECT_EQ(row.replyButton()->geometry().right(), width - 16 - 1);
    for (const QRect& button : {like, dislike, report, row.replyButton()->geometry()})
      EXPECT_FALSE(button.intersects(row.contentRect()));
    EXPECT_GT(lines->geometry().top(), like.bottom());
    // Adding 1 to bottom gives the first line below the card, and the remaining 12 pixels are the
    // row's lower margin.
    EXPECT_EQ(lines->geometry().bottom() + 1 + 12, row.height()) << "the card ends the row";
    const QLabel* total = lines->findChild<QLabel*>(q("RepliesTotal"));
    ASSERT_NE(total, nullptr);
    // Eight pixels remain under the total. More would mean that the card got more height than its
    // lines ask for, less that they are squeezed.
    EXPECT_EQ(total->geometry().bottom() + 1 + 8, lines->height()) << "the card has the room its lines need";
  }

  struct Tap {
    const char* name;
    QPoint press, release;
    int replies;
  };
  // The loop ended at width 250, so this point and those in the table belong to that layout.
  const QPoint content = row.contentRect().center();
  // The dragged tap starts on the content and ends 60 pixels left of the like button's centre, on
  // the line of the buttons. The tap on the time is at that height as well, at x 70.
  const Tap taps[] = {
      {"on the content", content, content, 1},
      {"dragged off the content", content, row.likeButton()->geometry().center() - QPoint(60, 0), 0},
      {"on the avatar", QPoint(30, 30), QPoint(30, 30), 0},
      {"on the time", QPoint(70, row.likeButton()->geometry().center().y()),
       QPoint(70, row.likeButton()->geometry().center().y()), 0},
  };
  for (const Tap& tap : taps) {
    SCOPED_TRACE(tap.name);
    // The counter starts again for each tap, so a reply from an earlier case cannot hide a missing
    // one.
    replies = 0;
    QTest::mousePress(&row, Qt::LeftButton, {}, tap.press);
    QTest::mouseRelease(&row, Qt::LeftButton, {}, tap.release);
    EXPECT_EQ(replies, tap.replies);
  }
}

// The total row depends on repliesTotal and not on how many replies came along: both comments
// carry two, yet 3 gives an empty text and 4 gives the row.
TEST_F(CommentViewsTest, TheReplyLinesShowATotalRowOnlyPastThree) {
  QvCommentVO comment{
      .repliesTotal = 3,
      .replies = {{.nickname = q("甲"), .content = q("一")}, {.nickname = q("乙"), .content = q("二")}}};
  EXPECT_EQ(RepliesText::totalText(comment), QString());
  comment.repliesTotal = 4;
  EXPECT_EQ(RepliesText::totalText(comment), q("共4条回复"));
  int taps = 0;
  RepliesText lines(comment, [&] { ++taps; });
  lines.resize(300, lines.sizeHint().height());
  EXPECT_TRUE(labels(&lines).contains(q("共4条回复")));
  // The click goes to the card itself, near its top left corner and not on the total row, and
  // still has to run the callback once.
  QTest::mouseClick(&lines, Qt::LeftButton, {}, QPoint(10, 5));
  EXPECT_EQ(taps, 1);
}

// Pixels of `image` that differ from its top left one (the card's fill): the ink.
int inkOf(const QImage& image) {
  // The image must not be empty and its corner must hold no ink. A differing pixel counts as one
  // however faint it is, so soft glyph edges weigh as much as solid strokes.
  const QRgb fill = image.pixel(0, 0);
  int ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ink += image.pixel(x, y) != fill ? 1 : 0;
  return ink;
}

TEST_F(CommentViewsTest, AReplyLineHasRoomForEveryGlyphItShows) {
  // Latin descenders beside Chinese: glyphs of two fonts on one line.
  const QString name = q("Jiyu:");
  const QString content = q("gjpqy 好看 gjpqy");
  QvCommentVO comment{.repliesTotal = 1, .replies = {{.nickname = q("Jiyu"), .content = content}}};
  RepliesText lines(comment, [] {});
  const int width = 320;
  lines.resize(width, lines.heightForWidth(width));
  lines.layout()->activate();
  QWidget* line = nullptr;
  // The loop keeps the last direct child. With a single reply and a total of 1 there is no total
  // row, so that child is the reply line.
  for (QWidget* child : lines.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) line = child;
  ASSERT_NE(line, nullptr);
  QImage shown(line->size(), QImage::Format_ARGB32);
  shown.fill(Qt::white);
  // Empty render flags leave out the window background and the children, so the image holds what
  // the line paints itself on white, like the page it is compared with.
  line->render(&shown, QPoint(), QRegion(), QWidget::RenderFlags());

  // The same text on a page of its own, nothing to cut it.
  QImage free(QSize(width, 200), QImage::Format_ARGB32);
  free.fill(Qt::white);
  {
    QPainter painter(&free);
    painter.setFont(line->font());
    painter.setPen(Qt::black);
    // The baseline at 100 of 200 leaves room above and below the glyphs. The gap between name and
    // content need not match the line's, because spaces leave no ink.
    painter.drawText(QPointF(0, 100), name + q("  ") + content);
  }
  const int whole = inkOf(free);
  // Without ink on the free page the comparison below would pass as 0 against 0.
  ASSERT_GT(whole, 0);
  // Three percent may be missing, for small differences in how the two are drawn: of 1000 inked
  // pixels the line has to show 970. Multiplying first keeps the integer division from rounding
  // 97/100 down to 0.
  EXPECT_GE(inkOf(shown), whole * 97 / 100) << "the line's box cuts glyphs: " << line->height() << " high";
}

TEST_F(CommentViewsTest, AReportReasonOfMoreThanFiftyCharactersKeepsTheDialogOpen) {
  signIn();
  auto* button = new TipOffWidget(77, window.get());
  window->show();
  // A QCoro task starts running when it is called, so the dialog is already there on the next
  // line. The task ends when the dialog has been answered, which is why it is awaited only after
  // the second confirm.
  QCoro::Task<bool> report = button->report();
  MyCupertinoDialog* dialog = window->findChild<MyCupertinoDialog*>();
  ASSERT_NE(dialog, nullptr);
  QLineEdit* field = dialog->findChild<QLineEdit*>(q("TipOffReason"));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->placeholderText(), q("请填写举报原因不要超过50字"));
  // The two reasons lie on either side of the limit: 51 characters are refused with a tip, and 50
  // are sent.
  field->setText(QString(51, QChar(u'长')));
  dialog->confirmButton()->click();
  EXPECT_EQ(tipShown(), std::pair(q("字数太多"), q("不要超过50字")));
  // Comparing the pointers shows that it is the same dialog, not a new one opened after the tip.
  ASSERT_EQ(window->findChild<MyCupertinoDialog*>(), dialog) << "still open";
  field->setText(QString(50, QChar(u'长')));
  dialog->confirmButton()->click();
  EXPECT_TRUE(await(std::move(report)));
  ASSERT_TRUE(waitForRequests("/portal/tipOff"));
  const auto sent = service.requestsTo("/portal/tipOff");
  EXPECT_NE(sent.front().body.find("\"commentId\":77"), std::string::npos);
}

using comment_testing::QuietReader;

TEST_F(CommentViewsTest, ACommentPostedFromTheSheetIsListedAndCounted) {
  signIn();
  // Declared before the controller, which holds a pointer to it, so that it is destroyed after it.
  QuietReader reader;
  // The last argument takes the place of the input sheet: it returns a text at once, so a tap on
  // the write bar goes straight on to posting.
  SectionCommentsController controller(
      CommentService::to(), UserService::to(), &reader,
      [](QWidget*, std::optional<QString>) -> QCoro::Task<std::optional<QString>> { co_return q("从书页评论"); });
  // The event shares this sign with the controller. Posting has to raise num on the same object,
  // which is read back below.
  SectionSignPtr sign = SectionMd5Utils::initChapter(q("2001"), q("200101"));
  controller.setBottomPopEvent(
      BottomPopEvent::comment(nullptr, BottomPopEventType::chapterComment, {q("2001"), q("200101"), sign}));
  // The first page is loaded before the sheet is built, so the count taken next is that of the
  // comments already there.
  controller.pullRefresherOrdinaryController().reset();
  await(controller.pullRefresherOrdinaryController().onLoadRefresh());
  const int before = controller.items().size();
  ASSERT_GT(before, 0);

  auto* sheet = new CommentsSectionWidget(&CommentService::to(), &controller, nullptr, nullptr, window.get());
  sheet->resize(375, 568);
  window->show();
  // The click waits until a loaded comment shows, so the list is up before the new one is added.
  ASSERT_TRUE(spinUntil([&] { return labels(sheet).contains(q("第一章读完了")); }));
  EXPECT_EQ(sheet->writeBar()->label()->text(), q("写条评论"));
  QTest::mouseClick(sheet->writeBar(), Qt::LeftButton, {}, QPoint(100, 20));
  ASSERT_TRUE(spinUntil([&] { return controller.items().size() == before + 1; }));
  EXPECT_EQ(sign->num, 1);
  sheet->resize(375, 2000);  // every row in view
  EXPECT_TRUE(spinUntil([&] { return labels(sheet).contains(q("从书页评论")); }));
}

}  // namespace
