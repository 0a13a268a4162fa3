/*
 * Checks the sheet that rises from the bottom of a reader page, first its pure rules and then the
 * real widget on a shown page. A request travels over the bus to the pop-up, which takes only
 * those naming its own host, builds the content through the factories the host was given and
 * animates the sheet open. The factories here return labels and a recording comment controller, so
 * a test can see what was built and asked. Cases call host() or hostWithAllSheets() first, since
 * requests and checks rely on the host and pop-up made there.
 */
#include "common/utils/pop/bottom_pop_up_widget.h"

#include "common/extension/new_pull_refresher_ordinary_controller.h"
#include "common/services/book_info_state.h"
#include "common/services/storage_service.h"
#include "common/utils/panel/read_header.h"
#include "common/utils/pop/page_host.h"
#include "data/entities/book_detail.h"
#include "platform/animation_controller.h"
#include "platform/clock.h"
#include "platform/event_bus.h"
#include "platform/page_keys.h"
#include "platform/scroll_controller.h"
#include "platform/system_ui.h"
#include "support/async.h"
#include "support/warning_catcher.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

using testing_support::spinUntil;
using Content = BottomPopUpRules::Content;
using Sheet = BottomPopUpRules::Sheet;

TEST(BottomPopUpRules, SheetForTheLastEvent) {
  struct Case {
    std::optional<BottomPopEventType> last;
    double keyboard;
    Sheet sheet;
  };
  // The keyboard's height is added to the purchase sheet alone: 430 + 300 is 730. Comment sheets
  // stay at 0.7 of the screen, 568.4 of 812, with or without it.
  const Case cases[] = {
      {std::nullopt, 0, {Content::none, 0, true, true, false}},
      {std::nullopt, 300, {Content::none, 0, true, true, false}},
      {BottomPopEventType::payLimiting, 0, {Content::purchase, 430, false, false, true}},
      {BottomPopEventType::payLimiting, 300, {Content::purchase, 730, false, false, true}},
      {BottomPopEventType::chapterComment, 0, {Content::comments, 0.7 * 812, true, true, false}},
      {BottomPopEventType::sectionInfoComment, 300, {Content::comments, 0.7 * 812, true, true, false}},
      {BottomPopEventType::sectionComment, 0, {Content::comments, 0.7 * 812, true, true, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BottomPopUpRules::sheetFor(c.last, 812, c.keyboard), c.sheet)
        << (c.last ? toString(*c.last).toStdString() : "none") << " keyboard " << c.keyboard;
  }
  // The rules do give this type a comment sheet's measures, but it opens only the input, so
  // opensSheet() has to be asked as well.
  EXPECT_FALSE(BottomPopUpRules::opensSheet(BottomPopEventType::sectionComment));
  for (auto type :
       {BottomPopEventType::payLimiting, BottomPopEventType::chapterComment, BottomPopEventType::sectionInfoComment}) {
    EXPECT_TRUE(BottomPopUpRules::opensSheet(type));
  }
}

// The paragraph comment controller as the pop-up sees it; records what it is asked.
class FakeComments final : public PopUpCommentsController {
 public:
  // Each page holds one comment named after its number, and the loader notes which page was asked
  // for, so a test can tell a reload from page 1 from a further page.
  FakeComments()
      : list([this](int page) -> QCoro::Task<std::optional<QVariantList>> {
          pagesAsked.append(page);
          co_return QVariantList{QStringLiteral("comment %1").arg(page)};
        }) {}
  void setBottomPopEvent(const BottomPopEvent& event) override { events.append(event.type); }
  void clearReplyTarget() override { ++replyTargetsCleared; }
  void popUpKeyboard(QWidget* context) override { keyboardContexts.append(context); }
  NewPullRefresherOrdinaryController& pullRefresherOrdinaryController() override { return list; }
  // The count lives outside this object, because the pop-up owns the controller and may have
  // destroyed it by the time a test reads the number.
  void dispose() override {
    if (disposals) ++*disposals;
    list.dispose();
  }

  // Members are built in the order they are declared, so the loader, which writes to `pagesAsked`,
  // must not run before the constructor is through.
  NewPullListController<QVariant> list;
  QList<BottomPopEventType> events;
  QList<int> pagesAsked;
  QList<QWidget*> keyboardContexts;
  int replyTargetsCleared = 0;
  int* disposals = nullptr;
};

// Its address gives the reader pointer a distinct value that is not null, enough to compare with.
// There is no reader behind it, so nothing may dereference that pointer.
int readerMarker = 0;
// Only passed through to the factories, never used.
ReadController* const kReader = reinterpret_cast<ReadController*>(&readerMarker);

class BottomPopUpWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::await(StorageService::init());  // the book's state reads its current chapter there
    platform::Clock::setScale(25);
    // The system bars are shared by the whole process, so they are set to a known state before
    // each case; a purchase sheet is later expected to switch them to `top`.
    platform::SystemUi::instance().setBars(platform::SystemBars::none);
    page = new QWidget;
    platform::PageKeys::addBack(page);  // as the navigator gives every page
    page->resize(375, 812);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    // Some cases send clicks and keys to the window itself, which therefore has to be exposed and
    // active before they begin.
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page));
  }
  // A case that closes the page itself sets `page` to null, which makes this delete do nothing.
  void TearDown() override { delete page; }

  // The page's host with `sheets`, and its pop-up.
  void host(PageHost::Sheets sheets) {
    // A case may call host() twice. The pop-up goes before the host it was built on; on the first
    // call both pointers are null and nothing is deleted.
    delete popUp;
    delete pageHost;
    pageHost = new PageHost(std::move(sheets));
    pageHost->hostPage(page);
    pageHost->setReloadAfterPurchase(
        [this](const PurchaseResourcesObject& purchase) { reloaded.append(purchase.chapterIndex); });
    // `title` and `titleBars` belong to the fixture, so they are still there when the page is
    // taken down.
    popUp = new BottomPopUpWidget(pageHost, BottomPopUpReader{kReader, &title, &titleBars});
    pageHost->setBottomSheet(popUp);
    popUp->show();
  }
  // The pop-up becomes the owner; `comments` only looks on and dangles once the pop-up is gone.
  // After that, only the fixture's own counters may be read.
  std::unique_ptr<PopUpCommentsController> makeComments(ReadController* reader) {
    EXPECT_EQ(reader, kReader);
    auto made = std::make_unique<FakeComments>();
    made->disposals = &disposals;
    comments = made.get();
    ++controllersMade;
    return made;
  }
  void hostWithAllSheets() {
    PageHost::Sheets sheets;
    sheets.commentsController = [this](ReadController* reader) { return makeComments(reader); };
    sheets.purchase = [this](const BottomPopEvent& event, SlidingSheetController* sheet, std::function<void()> onBought,
                             QWidget* parent) {
      EXPECT_EQ(sheet, popUp->sheetController());
      // Each purchase sheet replaces the callback, so `bought` belongs to the sheet built last.
      bought = std::move(onBought);
      auto* view = new QLabel(event.toString(), parent);
      // The name is how contentName() tells the two kinds of content apart; the label's text shows
      // which event it was built for.
      view->setObjectName(QStringLiteral("purchase"));
      return view;
    };
    sheets.comments = [this](PopUpCommentsController& controller, SlidingSheetController* sheet,
                             platform::ScrollController* scroll, QWidget* parent) {
      // The view must be handed the very controller that received the event, along with the
      // pop-up's own sheet and scroll controllers.
      EXPECT_EQ(&controller, comments);
      EXPECT_EQ(sheet, popUp->sheetController());
      EXPECT_EQ(scroll, popUp->scrollController());
      auto* view = new QLabel(QStringLiteral("comments"), parent);
      view->setObjectName(QStringLiteral("comments"));
      return view;
    };
    host(std::move(sheets));
  }

  // Chapters 0 to 2 are bought, 3 and 4 are locked, which is why the purchase requests below ask
  // for 3 and 4.
  static std::shared_ptr<BookInfoState> lockedBook() {
    BookDetailResponse pb;
    pb.bookId = QStringLiteral("42");
    for (int i = 0; i < 5; ++i) {
      pb.chapterInfos.append(ChapterInfo{.chapterId = QString::number(i),
                                         .lockIconStatus = i >= 3 ? ChapterLock::mustBeBought : ChapterLock::bought});
    }
    return BookInfoCache::put(pb);
  }
  // Requests of this page (or of the page of `from`).
  BottomPopEvent pay(int chapterIndex, PageHost* from = nullptr) {
    // The host is read at the moment of the call, so host() must have run. Without it the event
    // would name no page, like a request from a page that is gone.
    return BottomPopEvent::payLimiting(from ? from : pageHost.data(), {lockedBook(), chapterIndex});
  }
  BottomPopEvent comment(BottomPopEventType type, PageHost* from = nullptr) {
    return BottomPopEvent::comment(
        from ? from : pageHost.data(), type,
        {QStringLiteral("42"), QStringLiteral("7"), std::make_shared<SectionSign>(SectionSign{"42_7_ab", 2})});
  }

  // Fires, waits until the pop-up has heard it, and lets the sheet come to rest.
  void fire(const BottomPopEvent& event) {
    // Listeners hear an event in the order they subscribed: this one after the pop-up.
    QObject probe;
    bool heard = false;
    BUS().on<BottomPopEvent>(&probe, [&heard](const BottomPopEvent&) { heard = true; });
    BUS().fire(event);
    // Waiting for the probe first matters: until the pop-up has heard the event no animation has
    // started, and settle() could take the old resting state for the new one.
    ASSERT_TRUE(spinUntil([&] { return heard; }));
    settle();
  }
  // The handler goes on from each animation's end on a later turn of the loop, so
  // the sheet is at rest only once it stays still over a few turns.
  void settle() {
    int stillTurns = 0;
    ASSERT_TRUE(spinUntil([&] {
      // One turn of movement starts the count again: still, still, moving gives 1, 2, 0, and five
      // more still turns are needed.
      stillTurns = popUp->animation()->isAnimating() ? 0 : stillTurns + 1;
      return stillTurns >= 5;
    }));
  }

  QString contentName() const { return popUp->content() ? popUp->content()->objectName() : QStringLiteral("none"); }

  platform::Observable<QString> title{QStringLiteral("第3章 夜雨")};
  platform::Observable<int> titleBars{0};  // the bars naming the chapter, as the reader counts them
  QWidget* page = nullptr;
  QPointer<PageHost> pageHost;
  QPointer<BottomPopUpWidget> popUp;
  FakeComments* comments = nullptr;
  int controllersMade = 0;
  int disposals = 0;
  // Empty until the first purchase sheet has been built.
  std::function<void()> bought;
  QList<int> reloaded;
};

TEST_F(BottomPopUpWidgetTest, EachEventBuildsItsSheet) {
  hostWithAllSheets();
  struct Step {
    BottomPopEvent event;
    const char* content;
    double fraction;
    double openHeight;
    bool draggable;
    bool bar;
  };
  const double comments07 = 0.7 * 812;
  // The order counts, as all steps run on one pop-up: a comment sheet must shed the fixed size and
  // the bar of the purchase sheet before it, and the last step must bring them back.
  const Step steps[] = {
      {pay(3), "purchase", 1.0, 430, false, true},
      // Right after a purchase: a draggable comment sheet of 0.7 of the screen, no header.
      {comment(BottomPopEventType::chapterComment), "comments", 1.0, comments07, true, false},
      {comment(BottomPopEventType::sectionInfoComment), "comments", 1.0, comments07, true, false},
      {pay(4), "purchase", 1.0, 430, false, true},
  };
  for (const Step& step : steps) {
    fire(step.event);
    const std::string what = step.event.toString().toStdString();
    EXPECT_EQ(contentName(), QString::fromUtf8(step.content)) << what;
    EXPECT_DOUBLE_EQ(popUp->openFraction(), step.fraction) << what;
    EXPECT_TRUE(popUp->sheetController()->isPanelOpen()) << what;
    EXPECT_DOUBLE_EQ(popUp->maxHeight(), step.openHeight) << what;
    EXPECT_EQ(popUp->options().isDraggable, step.draggable) << what;
    EXPECT_EQ(popUp->options().backdropTapClosesPanel, step.draggable) << what;
    EXPECT_FALSE(popUp->options().renderPanelSheet) << what;
    // An assertion that ends the case, since the lines below read through the bar and header.
    ASSERT_EQ(popUp->bar() != nullptr, step.bar) << what;
    if (step.bar) {
      ASSERT_NE(popUp->header(), nullptr) << what;
      EXPECT_EQ(popUp->header()->titleLabel()->text(), QStringLiteral("第3章 夜雨"));
      EXPECT_TRUE(popUp->bar()->isVisible());
      EXPECT_EQ(popUp->bar()->geometry(), QRect(0, 0, 375, ReadHeader::kHeight)) << "across the top of the page";
    }
  }
  EXPECT_EQ(platform::SystemUi::instance().bars(), platform::SystemBars::top);
  // Both comment events share one controller, which is not told of the purchases.
  EXPECT_EQ(controllersMade, 1);
  EXPECT_EQ(comments->events, (QList{BottomPopEventType::chapterComment, BottomPopEventType::sectionInfoComment}));
  EXPECT_EQ(comments->pagesAsked, (QList{1, 1})) << "each comment sheet starts again from page 1";
  EXPECT_EQ(comments->keyboardContexts.size(), 0);
  EXPECT_TRUE(reloaded.isEmpty());
}

TEST_F(BottomPopUpWidgetTest, TheCommentSheetIsKeptAcrossCommentEventsAndAPurchaseSheetIsNewForEachEvent) {
  hostWithAllSheets();
  fire(comment(BottomPopEventType::chapterComment));
  QPointer<QWidget> first = popUp->content();
  fire(comment(BottomPopEventType::sectionInfoComment));
  // The same widget, not a new one of the same kind: a second comment event only informs the
  // controller and loads the list again.
  EXPECT_EQ(popUp->content(), first.data());

  fire(pay(3));
  // The old content may be deleted on a later turn of the loop, so the loop runs before its
  // pointer is expected to be null.
  QCoreApplication::processEvents();
  EXPECT_TRUE(first.isNull());
  QPointer<QWidget> purchase = popUp->content();
  ASSERT_TRUE(purchase);
  // The cast holds because the purchase factory above builds a QLabel.
  EXPECT_TRUE(static_cast<QLabel*>(purchase.data())->text().contains(QStringLiteral("chapterIndex: 3")));
  fire(pay(4));
  QCoreApplication::processEvents();
  EXPECT_TRUE(purchase.isNull());
  EXPECT_TRUE(static_cast<QLabel*>(popUp->content())->text().contains(QStringLiteral("chapterIndex: 4")));
}

TEST_F(BottomPopUpWidgetTest, ANewParagraphCommentOpensOnlyTheInput) {
  hostWithAllSheets();
  fire(comment(BottomPopEventType::sectionComment));
  EXPECT_DOUBLE_EQ(popUp->openFraction(), 0.0);
  ASSERT_NE(comments, nullptr);
  EXPECT_EQ(comments->events, QList{BottomPopEventType::sectionComment});
  // An earlier reply target would make the new comment an answer to someone, so it is cleared; the
  // keyboard is asked for on the pop-up itself, and no page of the list is loaded.
  EXPECT_EQ(comments->replyTargetsCleared, 1);
  EXPECT_EQ(comments->keyboardContexts, QList<QWidget*>{popUp});
  EXPECT_TRUE(comments->pagesAsked.isEmpty());
  // The page beneath the closed sheet still takes presses.
  EXPECT_TRUE(popUp->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(BottomPopUpWidgetTest, ABoughtChapterIsLoadedAgainThroughTheReader) {
  hostWithAllSheets();
  fire(pay(3));
  ASSERT_TRUE(bought);
  // Stands for the purchase sheet reporting success. The pop-up passes the index of its request,
  // 3, to the reload function set on the host.
  bought();
  EXPECT_EQ(reloaded, QList{3});

  // The purchase sheet may call back late, once the page is gone: nothing happens.
  std::function<void()> late = bought;
  // The copy in `late` outlives the page and the pop-up, so the callback has to notice that they
  // are gone. The null below keeps TearDown() from deleting the page twice.
  delete page;
  page = nullptr;
  late();
  EXPECT_EQ(reloaded, QList{3});
}

TEST_F(BottomPopUpWidgetTest, WithoutTheHostsSheetsNothingOpens) {
  testing_support::WarningCatcher warnings;
  host({});
  for (const BottomPopEvent& event :
       {pay(3), comment(BottomPopEventType::chapterComment), comment(BottomPopEventType::sectionComment)}) {
    fire(event);
    EXPECT_DOUBLE_EQ(popUp->openFraction(), 0.0) << event.toString().toStdString();
    EXPECT_EQ(popUp->content(), nullptr);
  }
  // A request that cannot be shown is not kept as the last event either.
  EXPECT_FALSE(popUp->lastEvent().has_value());
  // Only the comment controller: the input opens, no sheet.
  PageHost::Sheets onlyComments;
  onlyComments.commentsController = [this](ReadController* reader) { return makeComments(reader); };
  host(std::move(onlyComments));
  fire(comment(BottomPopEventType::chapterComment));
  EXPECT_DOUBLE_EQ(popUp->openFraction(), 0.0);
  fire(comment(BottomPopEventType::sectionComment));
  ASSERT_NE(comments, nullptr);
  // One call, from the paragraph comment. The chapter comment before it needed a view that this
  // host has no factory for, and brought up no keyboard instead.
  EXPECT_EQ(comments->keyboardContexts.size(), 1);
  EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

TEST_F(BottomPopUpWidgetTest, ClosingThePageDisposesTheCommentControllerAndStopsListening) {
  hostWithAllSheets();
  fire(comment(BottomPopEventType::sectionInfoComment));
  ASSERT_EQ(controllersMade, 1);
  EXPECT_EQ(disposals, 0);
  delete popUp;
  popUp = nullptr;
  EXPECT_EQ(disposals, 1);
  // Goes straight to the bus, because fire() would go on to read the animation of the deleted
  // pop-up. The event still names this page's host, so only the ended subscription keeps it from
  // being handled.
  BUS().fire(comment(BottomPopEventType::chapterComment));
  QCoreApplication::processEvents();
  EXPECT_EQ(controllersMade, 1) << "a closed pop-up must not hear the bus";
}

// Requests go to the page that asked, named by its host. Another page's requests, and
// requests of a page gone, open nothing here.
TEST_F(BottomPopUpWidgetTest, OnlyThePagesOwnRequestsOpen) {
  hostWithAllSheets();
  PageHost otherPage({});
  struct Case {
    const char* name;
    BottomPopEvent event;
    bool opens;
  };
  // Foreign requests come first, while nothing is open, so a sheet wrongly opened by one of them
  // shows at once.
  const Case cases[] = {
      {"another page's purchase", pay(3, &otherPage), false},
      {"another page's comments", comment(BottomPopEventType::chapterComment, &otherPage), false},
      {"a gone page's purchase", BottomPopEvent::payLimiting(nullptr, {lockedBook(), 3}), false},
      {"this page's comments", comment(BottomPopEventType::chapterComment), true},
      {"this page's purchase", pay(4), true},
  };
  for (const Case& c : cases) {
    const std::optional<BottomPopEvent> before = popUp->lastEvent();
    fire(c.event);
    EXPECT_EQ(popUp->lastEvent().has_value() && popUp->lastEvent()->host == c.event.host &&
                  popUp->lastEvent()->type == c.event.type,
              c.opens)
        << c.name;
    // The sheet is fully open if this request opens it or an earlier one did. In the first three
    // cases `before` is empty and the sheet must stay shut.
    EXPECT_EQ(popUp->openFraction() == 1.0, c.opens || (before.has_value())) << c.name;
  }
}

// The purchase sheet cannot be dragged or tapped away; its bar's back arrow, and Escape, leave the page.
TEST_F(BottomPopUpWidgetTest, TheBarAboveThePurchaseSheetIsTheWayOut) {
  hostWithAllSheets();
  int left = 0;
  struct Way {
    const char* name;
    std::function<void()> leave;
  };
  const Way ways[] = {
      {"the back arrow",
       [&] {
         QToolButton* back = popUp->header()->backButton();
         const QPoint at = back->mapTo(page, back->rect().center());
         // The click goes to the window and lands on whatever lies on top there, so the arrow has
         // to be the topmost widget at that point.
         EXPECT_EQ(page->childAt(at), back) << "nothing over the arrow";
         QTest::mouseClick(page->windowHandle(), Qt::LeftButton, {}, at);
       }},
      {"Escape", [&] { QTest::keyClick(page->windowHandle(), Qt::Key_Escape); }},
  };
  for (const Way& way : ways) {
    fire(pay(3));
    ASSERT_NE(popUp->header(), nullptr);
    // The arrow pops the route; here the page only counts.
    QObject::disconnect(popUp->header()->backButton(), nullptr, nullptr, nullptr);
    // Escape is counted by this same connection, so it passes only if it presses the back arrow.
    const QMetaObject::Connection counting =
        QObject::connect(popUp->header()->backButton(), &QToolButton::clicked, [&left] { ++left; });
    // The backdrop does nothing.
    QTest::mouseClick(page->windowHandle(), Qt::LeftButton, {}, QPoint(187, 200));
    settle();
    EXPECT_DOUBLE_EQ(popUp->openFraction(), 1.0) << way.name;
    // Still 1 in the second round: opening another purchase sheet must not count the bar twice.
    EXPECT_EQ(titleBars.value(), 1) << "the bar names the chapter over the page";
    const int before = left;
    way.leave();
    EXPECT_EQ(left, before + 1) << way.name;
    // The next round may meet the same button again, and a connection left over would count each
    // press twice.
    QObject::disconnect(counting);
  }
}

TEST_F(BottomPopUpWidgetTest, RendersTheOpenPurchaseSheetAtDesignSizeWithoutWarnings) {
  testing_support::WarningCatcher warnings;
  hostWithAllSheets();
  fire(pay(3));
  EXPECT_EQ(popUp->size(), QSize(375, 812));
  const QRect panel = popUp->panel()->geometry();
  EXPECT_EQ(panel, QRect(0, 812 - 430, 375, 430));
  const QImage frame = page->grab().toImage();
  // The grabbed image is measured in device pixels, so the design size is multiplied by the
  // screen's ratio.
  EXPECT_EQ(frame.size(), QSize(375, 812) * page->devicePixelRatio());
  // The backdrop dims the page above the sheet.
  EXPECT_LT(QColor(frame.pixel(10, 200)).lightness(), 200);
  EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

}  // namespace
