/*
 * Checks the event with which a page asks for a purchase or comment sheet: its text form, its
 * payload and its way over the bus. A page's host builds the event, names itself in it and fires
 * it; every listener subscribed at that moment gets a copy. The copies share the book and the
 * comment sign through pointers, so a change made by one listener shows at the firing side as
 * well.
 */
#include "common/utils/pop/bottom_pop_event.h"
#include "common/services/book_info_state.h"
#include "common/services/storage_service.h"
#include "common/utils/pop/page_host.h"
#include "support/async.h"

#include "data/entities/book_detail.h"
#include "platform/event_bus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <memory>

namespace {

using testing_support::runPendingSteps;

// The only chapter is locked, so a test can see the lock being lifted. The state is made by the
// cache and shared by whoever holds the returned pointer.
std::shared_ptr<BookInfoState> book(const QString& id) {
  BookDetailResponse pb;
  pb.bookId = id;
  pb.chapterInfos = {ChapterInfo{.chapterId = QStringLiteral("c1"), .lockIconStatus = ChapterLock::mustBeBought}};
  return BookInfoCache::put(pb);
}

// The count starts at 0, and copies of the result point to the same sign.
CommentsObject comments(const QString& sign) {
  return {QStringLiteral("b9"), QStringLiteral("c7"), std::make_shared<SectionSign>(SectionSign{sign, 0})};
}

// The book's state reads its current chapter from the preferences.
class BottomPopEventTest : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::await(StorageService::init()); }
};

TEST_F(BottomPopEventTest, TextForms) {
  struct Case {
    BottomPopEvent event;
    const char* text;
  };
  // A missing book or sign is written as null, and the host is left out of the text. The index is
  // printed as given: 3 appears although the book has a single chapter.
  const Case cases[] = {
      {BottomPopEvent::payLimiting(nullptr, {book(QStringLiteral("12")), 3}),
       "BottomPopEvent{type: BottomPopEventType.payLimiting, data: PurchaseResourcesObject{bookId: 12, chapterIndex: "
       "3}}"},
      {BottomPopEvent::payLimiting(nullptr, {nullptr, 0}),
       "BottomPopEvent{type: BottomPopEventType.payLimiting, data: PurchaseResourcesObject{bookId: null, "
       "chapterIndex: 0}}"},
      {BottomPopEvent::comment(nullptr, BottomPopEventType::chapterComment, comments(QStringLiteral("b9_c7"))),
       "BottomPopEvent{type: BottomPopEventType.chapterComment, data: CommentsObject{bookId: b9, chapterId: c7, "
       "sign: b9_c7}}"},
      {BottomPopEvent::comment(nullptr, BottomPopEventType::sectionComment, comments(QStringLiteral("b9_c7_ab"))),
       "BottomPopEvent{type: BottomPopEventType.sectionComment, data: CommentsObject{bookId: b9, chapterId: c7, "
       "sign: b9_c7_ab}}"},
      {BottomPopEvent::comment(nullptr, BottomPopEventType::sectionInfoComment,
                               {QStringLiteral("b"), QStringLiteral("c"), {}}),
       "BottomPopEvent{type: BottomPopEventType.sectionInfoComment, data: CommentsObject{bookId: b, chapterId: c, "
       "sign: null}}"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.event.toString(), QString::fromUtf8(c.text));
}

// The payload of the other kind is a null pointer, so a listener must look at the type or the
// pointer before it reads one.
TEST_F(BottomPopEventTest, EachKindCarriesOnlyItsOwnPayload) {
  const BottomPopEvent pay = BottomPopEvent::payLimiting(nullptr, {book(QStringLiteral("1")), 0});
  ASSERT_NE(pay.purchase(), nullptr);
  EXPECT_EQ(pay.comments(), nullptr);
  const BottomPopEvent comment =
      BottomPopEvent::comment(nullptr, BottomPopEventType::sectionInfoComment, comments(QStringLiteral("s")));
  EXPECT_EQ(comment.purchase(), nullptr);
  ASSERT_NE(comment.comments(), nullptr);
}

// The listeners get the very book and sign of the firing side: a lock lifted or a
// count raised by one is seen by the other.
TEST_F(BottomPopEventTest, TravelsTheBusWithItsSharedPayloadToTheListenersOfTheMoment) {
  QObject reader;
  QObject player;
  QList<BottomPopEvent> atReader;
  QList<BottomPopEvent> atPlayer;
  BUS().on<BottomPopEvent>(&reader, [&](const BottomPopEvent& e) { atReader.append(e); });
  BUS().on<BottomPopEvent>(&player, [&](const BottomPopEvent& e) {
    if (e.type == BottomPopEventType::payLimiting) atPlayer.append(e);
  });

  const auto pb = book(QStringLiteral("42"));
  const CommentsObject paragraph = comments(QStringLiteral("b9_c7_ff"));
  // A host without any sheets can still fire: asking and showing are separate, and the listeners
  // decide what to open.
  PageHost page({});
  page.openPurchase(pb, 0);
  page.openComments(BottomPopEventType::sectionInfoComment, paragraph);
  runPendingSteps();

  ASSERT_EQ(atReader.size(), 2);
  EXPECT_EQ(atReader[0].host, &page) << "each names the page that asked";
  EXPECT_EQ(atReader[1].host, &page);
  EXPECT_EQ(atReader[0].type, BottomPopEventType::payLimiting);
  EXPECT_EQ(atReader[1].type, BottomPopEventType::sectionInfoComment);
  ASSERT_EQ(atPlayer.size(), 1);
  // The listener's copy of the event leads to the same state as `pb`, so buying chapter 0 there
  // must unlock it here.
  atPlayer[0].purchase()->pb->updateChapter(0, [](ChapterInfo& c) { c.lockIconStatus = ChapterLock::bought; });
  EXPECT_EQ(pb->book().chapterInfos[0].lockIconStatus, ChapterLock::bought);
  atReader[1].comments()->sign->num += 1;
  EXPECT_EQ(paragraph.sign->num, 1);

  // A page that opens afterwards hears nothing of what was fired before it.
  QObject later;
  // The events were delivered before this subscription. Running the loop once more gives a
  // repeated delivery the chance to show up in the count.
  int heardLater = 0;
  BUS().on<BottomPopEvent>(&later, [&](const BottomPopEvent&) { ++heardLater; });
  runPendingSteps();
  EXPECT_EQ(heardLater, 0);
}

}  // namespace
