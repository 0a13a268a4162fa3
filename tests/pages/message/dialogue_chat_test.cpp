// The chat's lines over a real database file and the sample service: time
// labels, sending with its pending, sent and failed states, polling while open,
// and the service's copy of a sent line.

#include "common/services/account_fixture.h"
#include "common/services/message_service.h"
#include "data/modle/local_message_subject.h"
#include "data/repositories/site_message_repository.h"
#include "data/repositories/unawaited_post.h"
#include "data/service/database/database_service.h"
#include "data/service/database/local_database.h"
#include "pages/message/controller/dialogue_chat_controller.h"
#include "pages/message/dialogue_chat_page.h"
#include "pages/message/utils/message_event_type.h"
#include "pages/mine/store_openers.h"
#include "platform/clock.h"
#include "platform/scroll_view.h"
#include "platform/sliver.h"
#include "support/pointer_input.h"
#include "support/qt_text.h"
#include "support/rendering.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

using account_testing::AccountTest;
using testing_support::await;
using testing_support::spinUntil;

using testing_support::q;

// Runs each case over a database file in its own temporary folder, with the service and sign-in
// that AccountTest brings. A case puts rows straight into the database with store(), then reads
// them back through a controller from open() or a page built around pageController(). Both use the
// same subject(), so stored rows and the chat meet. Calls that suspend are finished with await(),
// and states that come about on their own are waited for with spinUntil().
class DialogueChatTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    // A fatal failure in SetUp skips the body of the case, so no case runs against a path that
    // could not be created.
    ASSERT_TRUE(folder.isValid());
    await(LocalDatabase::init(folder.filePath(q("my_database.db"))));
  }
  void TearDown() override {
    // A case can end while posts that nobody awaits are still running. Their count has to reach
    // zero before the services and the database they may use are taken down.
    spinUntil([] { return answer::unawaitedPostsInFlight() == 0; });
    // The polling case speeds the clock up a thousandfold; without the reset the cases after it in
    // this process would run at that speed.
    platform::Clock::reset();
    AccountTest::TearDown();
    await(LocalDatabase::close());
  }
  QString support() const { return StoreOpeners::supportAccountId(); }
  QString subject() const { return dialogueSubject(q("10001")); }
  // Writes a row past the controller, as unread (status 0; opening the chat turns it into 1). Rows
  // left at messageId 0 are not taken for copies of one another, which the time label case relies
  // on: it stores six of them and expects six lines.
  void store(const char* time, const char* content = "x", qint64 messageId = 0, const char* from = "10000") {
    await(DatabaseService::insert(LocalMessageBody{.messageId = messageId,
                                                   .subject = subject(),
                                                   .noticeTime = q(time),
                                                   .content = q(content),
                                                   .status = 0,
                                                   .fromUserId = q(from)}));
  }
  // Returns a started controller once initialMaxId() is known. That value closes the set of lines
  // present at opening, so a row stored after open() returns counts as one that came later.
  // Without a pull of its own, a case gets one that fetches nothing and counts its calls in pulls.
  std::unique_ptr<DialogueChatController> open(DialogueChatController::Pull pull = {}) {
    if (!pull)
      pull = [this]() -> QCoro::Task<> {
        ++pulls;
        co_return;
      };
    auto c =
        std::make_unique<DialogueChatController>(UserService::to(), MessageService::to(), subject(), support(), pull);
    c->start();
    // An ASSERT would not compile here, because it returns without a value; so a timeout is
    // recorded and the case goes on.
    EXPECT_TRUE(spinUntil([&] { return c->initialMaxId().has_value(); }));
    return c;
  }
  // A page's controller as its builder makes it; the pull counts (or does nothing).
  DialogueChatController* pageController(DialogueChatController::Pull pull = []() -> QCoro::Task<> { co_return; }) {
    // Unlike open(), this neither starts the controller nor waits for it; the page it is handed to
    // is what the case drives.
    return new DialogueChatController(UserService::to(), MessageService::to(), subject(), support(), std::move(pull));
  }
  static QStringList contents(const DialogueChatController& c) {
    QStringList out;
    // A row without content becomes an empty text instead of being left out, so an index into this
    // list is also an index into rows().
    for (const LocalMessageBody& r : c.rows()) out << r.content.value_or(QString());
    return out;
  }
  std::vector<LocalMessageBody> stored() {
    // Reads the database and not the controller's rows, so a message stored twice would show here
    // even where the chat displays it once.
    return await(DatabaseService::selectList(LocalMessageBody{.subject = subject()}));
  }

  QTemporaryDir folder;
  int pulls = 0;
};

TEST_F(DialogueChatTest, TimeLabelsFollowTheFiveMinuteRuleForLinesPresentAtOpening) {
  store("2024-05-01 10:00:00");
  store("2024-05-01 10:04:59");  // 4 min 59 s after the one before
  store("2024-05-01 10:09:59");  // 5 min 0 s
  store("not a time");
  store("2024-05-01 09:00:00");  // after an unparsable one
  store("2024-05-01 08:54:00");  // 6 min earlier than the one before
  auto c = open();
  // The gap to the line just before decides, in either direction, and exactly five minutes is
  // enough: 299 s gives no label, 300 s gives one, and 08:54 after 09:00 is 360 s back and gives
  // one. A time that cannot be parsed gets no label, nor does the line after it. The first line
  // has one.
  const std::vector<bool> labels = {true, false, true, false, false, true};
  ASSERT_EQ(c->rows().size(), static_cast<qsizetype>(labels.size()));
  for (int i = 0; i < static_cast<int>(labels.size()); ++i) EXPECT_EQ(c->shouldShowTime(i), labels[i]) << i;

  // A line that comes after the page opened never gets a label.
  store("2024-05-01 12:00:00");
  await(c->load());
  ASSERT_EQ(c->rows().size(), 7);
  // 12:00 is more than three hours from the 08:54 before it, so the gap alone would have earned a
  // label; arriving after the opening is what rules it out.
  EXPECT_FALSE(c->shouldShowTime(6));
}

TEST_F(DialogueChatTest, OpeningMarksTheSubjectReadAndPollsUntilClosedWhateverTheBadges) {
  // Starts from 4 unread, so that the 0 expected below can only come from opening the chat.
  await(DatabaseService::insert(LocalMessageSubject{.subject = subject(), .unreadNum = 4, .messageType = 0}));
  store("2024-05-01 10:00:00");
  platform::Clock::setScale(1000);  // the 5 s poll every 5 ms
  auto c = open();
  // Three pulls show that the polling repeats; a single one could be the pull of the opening
  // itself.
  ASSERT_TRUE(spinUntil([&] { return pulls >= 3; }));
  EXPECT_EQ(await(SiteMessageRepository::getUnreadNum()), 0);
  for (const LocalMessageBody& b : stored()) EXPECT_EQ(b.status, 1);
  c->stop();
  EXPECT_FALSE(c->isPolling());
  // An answer still on its way to a closed chat changes nothing.
  store("2024-05-01 10:01:00", "late");
  // Both steps are called by hand after stop(), the way a pull begun earlier would still finish.
  // The row "late" is in the database by now, yet rows() has to stay at the one line it held.
  await(c->poll());
  await(c->load());
  EXPECT_EQ(c->rows().size(), 1);
}

// Each refusal is tried with the other condition met: good text while signed out, then blank text
// while signed in. A refused send() returns false and leaves neither a stored row nor a request
// behind.
TEST_F(DialogueChatTest, NothingIsSentForBlankTextOrWithoutASignIn) {
  auto c = open();
  EXPECT_FALSE(await(c->send(q("你好"))));
  signIn();
  EXPECT_FALSE(await(c->send(q("  \n\t "))));
  EXPECT_TRUE(stored().empty());
  EXPECT_TRUE(service.requestsTo("/portal/sendMessage").empty());
}

TEST_F(DialogueChatTest, ASentLineShowsAtOnceAndItsPulledCopyNeverAddsARow) {
  signIn();
  // Uses the pull of the real chat instead of the counting one, because this case needs the
  // service's copy of the line to come back.
  auto c = open([] { return DialogueChatController::pullForChat(UserService::to(), MessageService::to()); });
  // The task is kept and not awaited at once, so that the line can be looked at while the request
  // is still on its way. The spaces around the text are there to be trimmed.
  QCoro::Task<bool> sending = c->send(q("  在吗 "));
  ASSERT_TRUE(spinUntil([&] { return c->rows().size() == 1; }));
  EXPECT_EQ(c->rows()[0].content, q("在吗"));
  // A line the service has not confirmed yet carries a negative id made on the device; the
  // service's positive id takes its place once the send succeeds.
  EXPECT_LT(*c->rows()[0].messageId, 0);
  EXPECT_EQ(c->stateOf(c->rows()[0]), DialogueChatController::LineState::pending);
  EXPECT_TRUE(c->isMine(c->rows()[0]));
  EXPECT_TRUE(await(std::move(sending)));
  // A slow answer can let the 5 s poll bring the support's answer meanwhile; the sent
  // line is one row all the same.
  ASSERT_EQ(contents(*c).count(q("在吗")), 1) << contents(*c).join(q("|")).toStdString();
  // Looked up by content because a poll may already have added the support's answer, which makes a
  // fixed index unreliable. The reference is used only before the poll below, which can change the
  // rows.
  const LocalMessageBody& sent = c->rows()[contents(*c).indexOf(q("在吗"))];
  EXPECT_GT(*sent.messageId, 0);
  EXPECT_EQ(c->stateOf(sent), DialogueChatController::LineState::sent);

  // The pull brings the service's copy and the support's answer: the line stays one row.
  await(c->poll());
  const QStringList lines = contents(*c);
  EXPECT_EQ(lines.count(q("在吗")), 1) << lines.join(q("|")).toStdString();
  EXPECT_TRUE(lines.contains(q("您的留言已收到，客服会尽快回复。")));
  std::set<qint64> ids;
  for (const LocalMessageBody& b : stored()) ids.insert(b.messageId.value_or(0));
  // The set drops repeated ids, so its size matches the number of stored rows only if no id occurs
  // twice. Rows without an id would all count as 0 and fail this too.
  EXPECT_EQ(ids.size(), stored().size()) << "no message is stored twice";
}

TEST_F(DialogueChatTest, AFailedLineStaysFailedAfterARestartAndIsSentAgainInItsRow) {
  signIn();
  service.setFault("api0", "/portal/sendMessage", {sample::FaultKind::Status, 503});
  {
    // The inner scope ends this controller. The one opened afterwards has nothing but the database
    // to go by, so the failed state it reports must have been stored.
    auto c = open();
    // True although the service answers 503: the result says that the line was taken into the
    // chat, not that it was delivered.
    EXPECT_TRUE(await(c->send(q("第一句"))));
    ASSERT_EQ(c->rows().size(), 1);
    EXPECT_EQ(c->stateOf(c->rows()[0]), DialogueChatController::LineState::failed);
  }
  auto c = open();
  ASSERT_EQ(c->rows().size(), 1);
  // A copy of the id, since a successful resend replaces the one in the row.
  const qint64 local = *c->rows()[0].messageId;
  EXPECT_EQ(c->stateOf(c->rows()[0]), DialogueChatController::LineState::failed);

  service.clearFaults();
  await(c->resend(local));
  ASSERT_EQ(c->rows().size(), 1);
  EXPECT_GT(*c->rows()[0].messageId, 0);
  EXPECT_EQ(c->stateOf(c->rows()[0]), DialogueChatController::LineState::sent);
  const auto sent = service.requestsTo("/portal/sendMessage");
  ASSERT_FALSE(sent.empty());
  // The failed attempt is in the log as well, so the last request is the one that belongs to the
  // resend.
  EXPECT_NE(sent.back().body.find("第一句"), std::string::npos);
}

// A thousand calls in a tight loop put many in the same millisecond, so an id made from the time
// alone would repeat. They must also stay below zero, the range that keeps them apart from the
// service's ids.
TEST_F(DialogueChatTest, LocalIdsMadeInOneMillisecondDiffer) {
  std::set<qint64> ids;
  for (int i = 0; i < 1000; ++i) {
    const qint64 id = DialogueChatController::nextLocalId();
    EXPECT_LT(id, 0);
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 1000u);
}

// The two rows with id 77 differ in their time, so it is the id that makes them one message. The
// row with id 78 must survive.
TEST_F(DialogueChatTest, TwoRowsOfOneMessageShowOnce) {
  store("2024-05-01 10:00:00", "mine", 77, "10001");
  store("2024-05-01 10:00:01", "mine", 77, "10001");
  store("2024-05-01 10:00:02", "reply", 78);
  auto c = open();
  EXPECT_EQ(contents(*c), (QStringList{q("mine"), q("reply")}));
}

TEST_F(DialogueChatTest, ThePageSendsFromItsInputAndKeepsTextItCannotSend) {
  DialogueChatPage page(UserService::to(), pageController([this]() -> QCoro::Task<> {
                          ++pulls;
                          co_return;
                        }),
                        q("联系客服"), QString());
  page.resize(375, 812);
  page.input()->setPlainText(q("还没登录"));
  page.sendButton()->click();
  // Signed out, the click sends nothing and the text must stay, or the user would have to type it
  // again after signing in.
  EXPECT_EQ(page.input()->toPlainText(), q("还没登录"));

  signIn();
  page.input()->setPlainText(q("登录了"));
  page.sendButton()->click();
  // Checked right after the click without running the event loop: the input empties when the line
  // is taken, before the service has answered.
  EXPECT_TRUE(page.input()->toPlainText().isEmpty());
  ASSERT_TRUE(spinUntil([&] { return page.controller()->rows().size() == 1; }));
  // A row without an id counts as not sent yet here, hence the -1.
  ASSERT_TRUE(spinUntil([&] { return page.controller()->rows()[0].messageId.value_or(-1) > 0; }));
  EXPECT_EQ(page.lines()->findChildren<QToolButton*>(q("LineFailed")).size(), 0);
}

// A press on the lines puts the keyboard away; one in the input keeps it there.
TEST_F(DialogueChatTest, APressOnTheLinesTakesTheFocusFromTheInput) {
  DialogueChatPage page(UserService::to(), pageController(), q("联系客服"), QString());
  page.resize(375, 812);
  page.show();
  page.activateWindow();
  // A widget has the keyboard focus only while its window is active, so without this both cases
  // would fail for a reason unrelated to the press.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
  struct Case {
    const char* name;
    QWidget* pressed;
    bool focusStays;
  };
  const Case cases[] = {
      {"on the lines", page.lines(), false},
      {"in the input", page.input(), true},
  };
  quint64 clock = 1000;
  for (const Case& c : cases) {
    // The focus is given back in each round, so the second case does not depend on what the first
    // press did to it.
    page.input()->setFocus();
    ASSERT_TRUE(spinUntil([&] { return page.input()->hasFocus(); })) << c.name;
    const QPoint at = c.pressed->mapTo(&page, c.pressed->rect().center());
    // The events go to the page in its own coordinates, and their time moves on by 16 for each, so
    // that a release is later than its press.
    testing_support::mouse(&page, QEvent::MouseButtonPress, at, clock += 16);
    testing_support::mouse(&page, QEvent::MouseButtonRelease, at, clock += 16);
    EXPECT_EQ(page.input()->hasFocus(), c.focusStays) << c.name;
  }
}

TEST_F(DialogueChatTest, ALineTheServiceRefusedIsMarkedInRed) {
  DialogueChatPage page(UserService::to(), pageController(), q("联系客服"), QString());
  page.resize(375, 812);
  page.show();
  signIn();
  service.setFault("api0", "/portal/sendMessage", {sample::FaultKind::Status, 503});
  page.input()->setPlainText(q("发不出去"));
  page.sendButton()->click();
  ASSERT_TRUE(spinUntil([&] { return !page.lines()->findChildren<QToolButton*>(q("LineFailed")).isEmpty(); }));
  QToolButton* mark = page.lines()->findChildren<QToolButton*>(q("LineFailed")).first();
  const QImage picture = testing_support::renderView(mark, 2, Qt::white);
  int red = 0, dark = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QColor c = picture.pixelColor(x, y);
      // Counts clearly red pixels and nearly black ones separately. Red edges blended into white
      // keep a high red value, so smoothing cannot make a pixel count as dark.
      if (c.red() > 180 && c.green() < 110 && c.blue() < 110) ++red;
      if (c.red() < 90 && c.green() < 90 && c.blue() < 90) ++dark;
    }
  }
  // More than a tenth of the picture has to be red: a picture of 40 by 40 pixels would need over
  // 160.
  EXPECT_GT(red, picture.width() * picture.height() / 10) << "the mark shows";
  EXPECT_EQ(dark, 0) << "nothing of it is drawn black";
  service.clearFaults();
}

TEST_F(DialogueChatTest, ALineThatArrivesAddsOneEntryAndTheLinesShownBeforeStay) {
  signIn();
  store("2024-05-01 10:00:00", "one", 71);
  store("2024-05-01 10:01:00", "two", 72, "10001");
  DialogueChatPage page(UserService::to(), pageController(), q("联系客服"), QString());
  page.resize(375, 812);
  page.show();
  // The entries the list has built, in order.
  const auto entries = [&] {
    QList<QWidget*> out;
    // Hands out the widgets themselves, so that later comparisons are by pointer. An entry built
    // anew with the same text would not be equal to the old one.
    for (int i : page.lineList()->builtIndexes()) out << page.lineList()->itemAt(i);
    return out;
  };
  ASSERT_TRUE(spinUntil([&] { return entries().size() == 2; }));
  const QList<QWidget*> before = entries();
  // A short dialogue stands at the bottom, by the input.
  EXPECT_TRUE(spinUntil([&] {
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge; a
    // pixel of rounding is allowed.
    return std::abs(before[1]->geometry().bottom() + 1 - page.scrollView()->height()) <= 1;
  })) << before[1]->geometry().bottom()
      << " in " << page.scrollView()->height();

  // Failed marks on the entries the list holds now (one it let go may not be deleted yet).
  const auto failedMarks = [&] {
    qsizetype marks = 0;
    for (QWidget* entry : entries()) marks += entry->findChildren<QToolButton*>(q("LineFailed")).size();
    return marks;
  };

  store("2024-05-01 10:30:00", "three", 73);
  await(page.controller()->load());
  ASSERT_TRUE(spinUntil([&] { return entries().size() == 3; })) << entries().size();
  const QList<QWidget*> after = entries();
  // The first two entries must be the very same widgets, not rebuilt ones.
  EXPECT_EQ(after.mid(0, 2), before);
  const QList<QLabel*> texts = after[2]->findChildren<QLabel*>();
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](QLabel* l) { return l->text() == q("three"); }));

  // A line whose state changes is made again, in its place.
  service.setFault("api0", "/portal/sendMessage", {sample::FaultKind::Status, 503});
  EXPECT_TRUE(await(page.controller()->send(q("four"))));
  // Both conditions are waited for together, because the entry is first built as pending and gets
  // its mark only after the refusal.
  ASSERT_TRUE(spinUntil([&] { return entries().size() == 4 && failedMarks() == 1; }))
      << entries().size() << " entries, " << failedMarks() << " failed marks";
  EXPECT_EQ(entries().mid(0, 3), after);
  service.clearFaults();
  // Row 3 is the line "four", still under its local id, which is what resend() finds it by.
  await(page.controller()->resend(*page.controller()->rows()[3].messageId));
  // The failed entry gives way to a new one in its place.
  ASSERT_TRUE(spinUntil([&] { return entries().size() == 4 && failedMarks() == 0; }))
      << entries().size() << " entries, " << failedMarks() << " failed marks";
  EXPECT_EQ(entries().mid(0, 3), after);
}

TEST_F(DialogueChatTest, ALongChatBuildsOnlyTheLinesInViewAndFollowsTheNewestWhileAtTheEnd) {
  // The ids run from 100 to 299 without repeating, since rows that share an id would show as one
  // line. The minutes start again after 59, so the times do repeat.
  for (int i = 0; i < 200; ++i)
    store(QStringLiteral("2024-05-01 10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')).toUtf8().constData(),
          QString::number(i).toUtf8().constData(), 100 + i);
  DialogueChatPage page(UserService::to(), pageController(), q("联系客服"), QString());
  page.resize(375, 812);
  page.show();
  platform::ScrollView* view = page.scrollView();
  platform::ListSliver* list = page.lineList();
  // Before the first layout both the position and the extent are 0 and would pass for being at the
  // end; asking for an extent above 0 rules that out. The last line must also be built, not merely
  // within reach.
  const auto atEnd = [&] {
    return list->count() > 0 && view->maxScrollExtent() > 0 && view->pixels() == view->maxScrollExtent() &&
           !list->builtIndexes().empty() && list->builtIndexes().back() == list->count() - 1;
  };
  ASSERT_TRUE(spinUntil([&] { return list->count() == 200 && atEnd(); }));
  EXPECT_LT(list->builtIndexes().size(), 100u) << "lines far above the viewport are not built";

  store("2024-05-01 11:00:00", "new", 999);
  await(page.controller()->load());
  ASSERT_TRUE(spinUntil([&] { return list->count() == 201 && atEnd(); }));

  // Scrolled up to read, a new line leaves the place alone.
  view->jumpTo(0);
  store("2024-05-01 11:01:00", "newer", 1000);
  await(page.controller()->load());
  ASSERT_TRUE(spinUntil([&] { return list->count() == 202; }));
  // Gives any layout still pending the chance to move the view, so that the position checked next
  // is the settled one.
  QCoreApplication::processEvents();
  EXPECT_EQ(view->pixels(), 0);
  EXPECT_EQ(list->builtIndexes().front(), 0);
}

}  // namespace
