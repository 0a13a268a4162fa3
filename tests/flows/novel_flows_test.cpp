// The novel reader as a person meets it: opened from home, read across a chapter's
// end in each turn way, its panel, settings and chapter list, a locked chapter's
// purchase sheet left by its back arrow or paid while the service holds, cuts or loses
// its answer, and the comments at a chapter's end.

#include "book_steps.h"
#include "catalogue.h"
#include "common/services/storage_service.h"
#include "common/services/user_service.h"
#include "common/utils/panel/page_contorl_button.h"
#include "common/utils/panel/panel_control.h"
#include "common/utils/panel/read_header.h"
#include "common/widgets/circular_progress.h"
#include "data/net/http_util.h"
#include "pages/purchase/purchase_resources_widget.h"
#include "pages/text/content_text_widget.h"
#include "pages/text/read_book_controller.h"
#include "pages/text/read_book_page.h"
#include "pages/text/side_view.h"
#include "platform/clock.h"
#include "support/async.h"
#include "support/flow/flow_fixture.h"
#include "text_gen.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <functional>

namespace {

using flow::containing;
using flow::icon;
using flow::named;

constexpr QPoint kMiddle(187, 480);  // the middle third, below a chapter-end tile: the panel comes and goes

class NovelFlow : public flow::FlowTest {
 protected:
  // The reader's turn way as an earlier run stored it (0 cover, 1 curl, 2 scroll).
  static void readWith(int turnPagesWay) {
    testing_support::await(StorageService::to().setString(
        QStringLiteral("turn_storage"),
        QStringLiteral(R"({"color":4294959282,"fontSize":20,"turnPagesWay":%1})").arg(turnPagesWay)));
  }

  // Presses the middle of a widget the person sees, through the window.
  ::testing::AssertionResult press(QWidget* widget) {
    if (!widget) return ::testing::AssertionFailure() << "nothing to press";
    const QPoint at = widget->mapTo(me().window(), widget->rect().center());
    ::testing::AssertionResult aimed = me().aimsAt(at, widget);
    if (aimed) me().clickAt(at);
    return aimed;
  }

  ::testing::AssertionResult openNovelFromHome() {
    ::testing::AssertionResult step = flow::openBookFromHome(me(), QStringLiteral("青石记"));
    if (step) step = me().waitForRoute("/read_book");
    if (step) step = me().waitFor(containing("山雨"));
    return step;
  }

  // A tap while the pages still turn or scroll is no tap: the reader comes to rest first.
  ::testing::AssertionResult atRest() {
    return me().waitUntil(
        [this] {
          auto* body = me().window()->findChild<SideView*>();
          return body && body->panelControl()->jump && !body->panelControl()->jump->ifUnderWay();
        },
        "the reader at rest");
  }

  ::testing::AssertionResult openPanel() {
    ::testing::AssertionResult still = atRest();
    if (!still) return still;
    me().clickAt(kMiddle);
    return me().waitFor(icon("settings"));
  }

  // A tap at the end of the panel's progress bar: the end of the chapter.
  ::testing::AssertionResult toChapterEnd() {
    auto* bar = me().window()->findChild<PageContorlButton*>();
    if (!bar) return ::testing::AssertionFailure() << "no progress bar";
    QSlider* slider = bar->slider();
    const QPoint end = slider->mapTo(me().window(), QPoint(slider->width() - 4, slider->height() / 2));
    ::testing::AssertionResult aimed = me().aimsAt(end, slider);
    if (!aimed) return aimed;
    me().clickAt(end);
    // Far past one page step; the scroll mode shows where the top of the view is.
    return me().waitUntil([slider] { return slider->value() >= 80; }, "the bar near the chapter's end");
  }

  // The locked fourth chapter, picked in the panel's chapter list: its purchase sheet at rest,
  // with the balance of the account's profile.
  ::testing::AssertionResult openLockedFourthChapter() {
    ::testing::AssertionResult step = openNovelFromHome();
    if (step) step = openPanel();
    if (step) step = me().click(icon("menu"));
    if (step) step = me().waitFor(containing("数量:5"));
    if (step) step = me().click(containing("第四章 远行"));
    if (step) step = me().waitFor(containing("需支付"));
    if (step) step = me().waitFor("余额:500");
    if (step) step = flow::sheetsAtRest(me());
    return step;
  }
  // The purchase sheet shown, if any.
  PurchaseResourcesWidget* sheet() {
    for (PurchaseResourcesWidget* s : me().widgets<PurchaseResourcesWidget>())
      if (me().sees(s->payButton())) return s;
    return nullptr;
  }
  std::size_t payments() const { return service.requestsTo("/portal/payment").size(); }
  // The service answers again: the sheet goes, the bought chapter's text shows, the service
  // took one payment and the balance the client holds is the service's.
  void boughtOnceWhenTheServiceAnswers() {
    service.clearFaults();
    ASSERT_TRUE(me().waitUntilGone(containing("需支付")));
    EXPECT_TRUE(
        me().waitUntil([this] { return me().findAll(containing("。")).size() >= 10; }, "the bought chapter's text"));
    EXPECT_EQ(payments(), 1u);
    EXPECT_EQ(balanceAtService(), 500 - 20);
    EXPECT_TRUE(me().waitUntil([this] { return UserService::to().profile().balance == balanceAtService(); },
                               "the balance the client shows"));
  }
  int balanceAtService() {
    return service.catalogue().with([](sample::CatalogueData& d) { return d.userById(sample::ids::kUserId)->balance; });
  }

  ::testing::AssertionResult closePanel() {
    ::testing::AssertionResult still = atRest();
    if (!still) return still;
    me().clickAt(kMiddle);
    return me().waitUntilGone(icon("settings"));
  }

  // A pick in the chapter list leaves the panel open.
  ::testing::AssertionResult withPanel() {
    ::testing::AssertionResult still = atRest();
    if (!still) return still;
    return me().shows(icon("settings")) ? ::testing::AssertionSuccess() : openPanel();
  }
  ::testing::AssertionResult withoutPanel() {
    ::testing::AssertionResult still = atRest();
    if (!still) return still;
    return me().shows(icon("settings")) ? closePanel() : ::testing::AssertionSuccess();
  }

  // The chapter list opened from the panel, and the chapter `name` tapped in it.
  ::testing::AssertionResult pickChapter(const QString& name) {
    ::testing::AssertionResult step = withPanel();
    if (step) step = me().click(icon("menu"));
    if (step) step = me().click(containing(name));
    if (step) step = me().waitUntilGone(containing("数量:"));
    if (step) step = flow::sheetsAtRest(me());
    return step;
  }

  ReadBookController* reader() {
    auto* page = me().window()->findChild<ReadBookPage*>();
    return page ? page->controller() : nullptr;
  }

  // The text of the chapter the reader shows as its current one; "" while it has none.
  static QString currentText(ReadBookController* controller) {
    for (CacheItem* item : controller->cache.findDataCacheByChapterIndexId(controller->currentChapterIndex))
      return static_cast<TextCacheItem*>(item)->data;
    return QString();
  }
};

// Each way reads the first chapter to its end and goes on into the second.
TEST_F(NovelFlow, ReadsAcrossAChapterEndInEachTurnWay) {
  struct Way {
    const char* name;
    int turnPagesWay;
    std::function<void(flow::Person&)> forward;
  };
  // Signed in: the chapters read ahead past the second are the reader's own.
  const auto turn = [](flow::Person& me) { me.clickAt(QPoint(340, 406)); };
  const Way ways[] = {
      {"cover", 0, turn},
      {"curl", 1, turn},
      {"scroll", 2, [](flow::Person& me) { me.wheel(kMiddle, -240); }},
  };
  ASSERT_NO_FATAL_FAILURE(start({.signedIn = true}));
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    readWith(way.turnPagesWay);
    ASSERT_TRUE(openNovelFromHome());
    ASSERT_TRUE(openPanel());
    ASSERT_TRUE(toChapterEnd());
    ASSERT_TRUE(closePanel());
    me().shot(QStringLiteral("%1-chapter-end").arg(way.name));
    // The next chapter follows the last page.
    way.forward(me());
    ASSERT_TRUE(me().waitFor(containing("第二章 青石")));
    me().shot(QStringLiteral("%1-next-chapter").arg(way.name));
    EXPECT_EQ(me().routeOnTop(), QStringLiteral("/read_book"));
    ASSERT_TRUE(openPanel());
    ASSERT_TRUE(me().click(icon("arrow_back")));
    ASSERT_TRUE(me().waitForRoute("/application"));
  }
}

// The panel's settings turn the scroll into pages, and the chapter list, which lies over the
// panel that opened it, jumps to the chapter tapped.
TEST_F(NovelFlow, PanelSettingsAndChapterListJumpToAChapter) {
  ASSERT_NO_FATAL_FAILURE(start());
  readWith(2);
  ASSERT_TRUE(openNovelFromHome());
  ASSERT_TRUE(openPanel());
  // The header's title stands clear of the body's chapter title beneath it: on a dark ground.
  auto* header = me().window()->findChild<AnimatedReadHeader*>()->header();
  ASSERT_TRUE(me().waitUntil([header] { return header->mapTo(header->window(), QPoint(0, 0)).y() == 0; },
                             "the header in place"));
  const QRect title(header->titleLabel()->mapTo(me().window(), QPoint(0, 0)), header->titleLabel()->size());
  ASSERT_TRUE(me().shows(flow::Target("第一章 山雨").within(header)));
  const QImage screen = me().window()->grab().toImage();
  for (const QPoint& beside :
       {QPoint(title.left() - 6, title.center().y()), QPoint(300, title.top() + 2), QPoint(300, title.bottom() - 2)}) {
    EXPECT_LT(qGray(screen.pixel(beside * screen.devicePixelRatio())), 80) << beside.x() << "," << beside.y();
  }
  me().shot("scroll-panel");
  ASSERT_TRUE(me().click(icon("settings")));
  ASSERT_TRUE(me().click("覆盖"));
  ASSERT_TRUE(me().waitUntil(
      [] {
        return StorageService::to()
            .getString(QStringLiteral("turn_storage"))
            .contains(QLatin1String("\"turnPagesWay\":0"));
      },
      "the cover way stored"));
  ASSERT_TRUE(flow::sheetsAtRest(me()));
  me().shot("settings");
  ASSERT_TRUE(me().click(icon("menu")));
  ASSERT_TRUE(me().click(containing("第二章 青石")));
  ASSERT_TRUE(me().waitUntilGone(containing("数量:")));
  ASSERT_TRUE(me().waitFor(containing("第二章 青石")));
  me().shot("second-chapter");
}

// A locked chapter brings the purchase sheet under its title; the back arrow above the sheet
// leaves the reader. The last rows of the chapter list take their taps while the panel is open.
TEST_F(NovelFlow, ALockedChapterIsLeftByTheBackArrowAboveThePurchaseSheet) {
  ASSERT_NO_FATAL_FAILURE(start({.signedIn = true}));
  readWith(0);
  ASSERT_TRUE(openNovelFromHome());
  ASSERT_TRUE(openPanel());
  ASSERT_TRUE(me().click(icon("menu")));
  ASSERT_TRUE(me().waitFor(containing("数量:5")));
  ASSERT_TRUE(me().click(containing("第四章 远行")));
  ASSERT_TRUE(me().waitFor(containing("需支付")));
  ASSERT_TRUE(flow::sheetsAtRest(me()));
  me().shot("purchase-sheet");
  const std::optional<flow::Seen> title = me().find(flow::Target("第四章 远行"));
  EXPECT_TRUE(title.has_value()) << "the locked chapter's title above the sheet";
  ASSERT_TRUE(me().click(icon("arrow_back")));
  ASSERT_TRUE(me().waitUntil([this] { return me().routeOnTop() != QStringLiteral("/read_book"); }, "leaving"));
  EXPECT_FALSE(me().shows(containing("需支付")));
}

// Pressing "支付" of the locked fourth chapter while the service holds its answer: one
// payment goes out whatever is pressed, its button shows it is busy, and a second sheet
// opened for the chapter meanwhile waits for it and opens the chapter once it is bought.
TEST_F(NovelFlow, ThePurchaseSheetSendsOnePaymentWhileItsAnswerIsHeldAndASecondSheetWaitsForIt) {
  ASSERT_NO_FATAL_FAILURE(start({.signedIn = true}));
  readWith(0);
  ASSERT_TRUE(openLockedFourthChapter());
  // Held until the test lets it go; the client's guard against a dead peer waits far longer.
  platform::Clock::setPeerScale(0.01);
  service.setApiFault("/portal/payment", {sample::FaultKind::Hold});
  ASSERT_TRUE(me().doubleClick("支付"));
  ASSERT_TRUE(me().waitUntil([this] { return payments() == 1; }, "the payment at the service"));
  const QPointer<PurchaseResourcesWidget> first = sheet();
  ASSERT_TRUE(first);
  ASSERT_TRUE(me().waitUntil([&] { return first->isPaying() && me().sees(first->paySpinner()); }, "the busy button"));
  me().shot("paying");
  const QPoint pay = first->payButton()->mapTo(me().window(), first->payButton()->rect().center());
  me().clickAt(pay);
  me().key(Qt::Key_Return);

  // Out of the reader and back to the chapter: its new sheet waits for the purchase under way.
  ASSERT_TRUE(me().click(icon("arrow_back")));
  ASSERT_TRUE(me().waitUntil([this] { return me().routeOnTop() != QStringLiteral("/read_book"); }, "leaving"));
  ASSERT_TRUE(openLockedFourthChapter());
  EXPECT_TRUE(first.isNull()) << "the first sheet went with its reader";
  PurchaseResourcesWidget* second = sheet();
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(me().waitUntil([&] { return me().sees(second->paySpinner()); }, "the second sheet busy"));
  me().clickAt(second->payButton()->mapTo(me().window(), second->payButton()->rect().center()));

  ASSERT_NO_FATAL_FAILURE(boughtOnceWhenTheServiceAnswers());
}

// An answer lost after the service took the payment: the person is told the result is not
// known yet, a press meanwhile buys nothing, and once the service is back the balance and the
// chapter's lock are the service's: the bought chapter opens.
TEST_F(NovelFlow, ACutPaymentAnswerSaysTheResultIsUnknownAndTheServersBalanceAndLockFollow) {
  ASSERT_NO_FATAL_FAILURE(start({.signedIn = true}));
  readWith(0);
  ASSERT_TRUE(openLockedFourthChapter());
  std::size_t answered = 0;
  QObject::connect(HttpUtil::instance().client().manager(), &QNetworkAccessManager::finished, me().window(),
                   [&answered](QNetworkReply* reply) {
                     if (reply->url().path().endsWith(QLatin1String("portal/payment"))) ++answered;
                   });
  service.setApiFault("/portal/payment", {sample::FaultKind::Cut, 0});
  // The reads of the server's state wait, so that the second click of a double click lands
  // after the lost answer and before they are back.
  service.setApiFault("/portal/getUserInfo", {sample::FaultKind::Hold});
  service.setApiFault("/portal/bookDetail", {sample::FaultKind::Hold});
  platform::Clock::setPeerScale(0.01);  // the guards against a dead peer outwait the holds
  PurchaseResourcesWidget* open = sheet();
  ASSERT_NE(open, nullptr);
  const QPoint pay = open->payButton()->mapTo(me().window(), open->payButton()->rect().center());
  ASSERT_TRUE(me().click("支付"));
  ASSERT_TRUE(me().waitUntil([&] { return answered == 1; }, "the cut answer"));
  me().clickAt(pay);
  EXPECT_TRUE(me().waitFor(containing("支付结果未知")));
  me().shot("result-unknown");
  EXPECT_EQ(UserService::to().profile().balance, 500) << "the service has charged, the client does not know yet";

  ASSERT_NO_FATAL_FAILURE(boughtOnceWhenTheServiceAnswers());
}

// An answer lost before the service took the payment: the chapter still offers its price with
// the service's balance, and it is bought only when "支付" is pressed again.
TEST_F(NovelFlow, APaymentLostBeforeTheServiceTookItKeepsThePriceAndBuysOnlyWhenPressedAgain) {
  ASSERT_NO_FATAL_FAILURE(start({.signedIn = true}));
  readWith(0);
  ASSERT_TRUE(openLockedFourthChapter());
  service.setApiFault("/portal/payment", {sample::FaultKind::Reset});
  ASSERT_TRUE(me().click("支付"));
  ASSERT_TRUE(me().waitFor(containing("支付结果未知")));
  PurchaseResourcesWidget* open = sheet();
  ASSERT_NE(open, nullptr);
  ASSERT_TRUE(me().waitUntil([&] { return !open->isPaying(); }, "the server's state read again"));
  EXPECT_TRUE(me().shows("需支付:20漫币"));
  EXPECT_TRUE(me().shows("余额:500"));
  EXPECT_EQ(payments(), 1u);
  EXPECT_EQ(balanceAtService(), 500);

  service.clearFaults();
  ASSERT_TRUE(me().click("支付"));
  ASSERT_TRUE(me().waitUntilGone(containing("需支付")));
  EXPECT_EQ(payments(), 2u);
  EXPECT_EQ(balanceAtService(), 500 - 20);
}

// Signed out, the paid chapter after a free one is asked for ahead once the free one
// is read to its end: refused until the user signs in, it waits at its place as an
// empty locked page and the reader stays. Turning on to it opens the sign-in.
TEST_F(NovelFlow, SignedOutAPaidChapterAskedForAheadWaitsLockedUntilTheUserTurnsToIt) {
  service.catalogue().with([](sample::CatalogueData& d) {
    for (sample::Chapter& chapter : d.book(sample::ids::kNovelBook)->chapters)
      if (chapter.chapterId == "200102") chapter.price = 20;
  });
  ASSERT_NO_FATAL_FAILURE(start());
  readWith(0);
  ASSERT_TRUE(openNovelFromHome());
  QPointer<ReadBookPage> page = me().window()->findChild<ReadBookPage*>();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(openPanel());
  ASSERT_TRUE(toChapterEnd());
  ASSERT_TRUE(closePanel());
  const auto lockAhead = [&] {
    const auto& items = page->controller()->cache.items();
    return items.size() == 2 && items.back()->signInNeeded;
  };
  ASSERT_TRUE(me().waitUntil([&] { return !page || lockAhead(); }, "the answer for the chapter ahead"));
  ASSERT_EQ(me().routeOnTop(), QStringLiteral("/read_book")) << "sent to sign in while reading the free chapter";
  EXPECT_EQ(page->controller()->chapterName.value(), QStringLiteral("第一章 山雨"));
  me().shot("signed-out-chapter-end");

  // Turned page by page: the chapter's last pages, then the lock.
  ASSERT_TRUE(me().waitUntil(
      [&] {
        if (me().routeOnTop() != QStringLiteral("/read_book")) return true;
        if (atRest()) me().clickAt(QPoint(340, 406));
        return false;
      },
      "the page of the chapter ahead"));
  EXPECT_EQ(me().routeOnTop(), QStringLiteral("/sign_in"));
  const auto asked = service.requestsTo("/portal/obtainingResources");
  EXPECT_EQ(std::count_if(asked.begin(), asked.end(),
                          [](const auto& r) { return r.body.find("200102") != std::string::npos; }),
            1)
      << "turning to the chapter asks nothing more";
  EXPECT_TRUE(std::none_of(asked.begin(), asked.end(), [](const auto& r) {
    return r.body.find("200103") != std::string::npos;
  })) << "nothing is loaded past the chapter that waits for the sign-in";
}

// The comments tile at the end of a chapter opens that chapter's comments.
TEST_F(NovelFlow, TheChapterEndTileOpensTheChaptersComments) {
  ASSERT_NO_FATAL_FAILURE(start({.signedIn = true}));  // the chapters read ahead are owned
  readWith(2);
  ASSERT_TRUE(openNovelFromHome());
  ASSERT_TRUE(openPanel());
  ASSERT_TRUE(toChapterEnd());
  ASSERT_TRUE(closePanel());
  ASSERT_TRUE(me().click(containing("章节评论")));
  ASSERT_TRUE(me().waitFor(containing("第一章读完了")));
  ASSERT_TRUE(flow::sheetsAtRest(me()));
  me().shot("chapter-comments");
}

// In scroll mode a commented paragraph shows its bubble, which opens the paragraph's comments.
TEST_F(NovelFlow, AParagraphBubbleInScrollModeOpensItsComments) {
  ASSERT_NO_FATAL_FAILURE(start({.signedIn = true}));
  readWith(2);
  ASSERT_TRUE(openNovelFromHome());
  // The first paragraph has two comments: its bubble shows after it.
  CommentBubble* bubble = nullptr;
  ASSERT_TRUE(me().waitUntil(
      [&] {
        for (CommentBubble* b : me().window()->findChildren<CommentBubble*>())
          if (me().sees(b) && b->label() == QStringLiteral("2")) bubble = b;
        return bubble != nullptr;
      },
      "the first paragraph's bubble"));
  ASSERT_TRUE(press(bubble));
  ASSERT_TRUE(me().waitFor(containing("这句写得好")));
  ASSERT_TRUE(flow::sheetsAtRest(me()));
  me().shot("paragraph-comments");
}

// A novel whose chapter texts come as servers in the wild answer them. The text in the
// API's envelope and the text in GBK read as their text; a chapter that cannot be
// opened (an envelope that refuses, an empty body, a missing file), picked in the list
// or reached by next, shows the network-error face with its retry and leaves the
// reader on the chapter it showed.
TEST_F(NovelFlow, ChapterTextsInAnEnvelopeOrInGbkReadAndOnesThatCannotOpenSaySo) {
  ASSERT_NO_FATAL_FAILURE(start());
  readWith(2);
  const QString book = QString::fromLatin1(sample::ids::kOddTextsBook);
  ASSERT_TRUE(flow::openBook(me(), book));
  ASSERT_TRUE(me().waitForRoute("/read_book"));
  ASSERT_TRUE(me().waitFor(containing("第一封 家书")));
  ReadBookController* controller = reader();
  ASSERT_NE(controller, nullptr);
  const auto textOf = [&](const QString& chapterId) {
    return QString::fromStdString(sample::text::chapterText(book.toStdString(), chapterId.toStdString()));
  };
  const auto shows = [&](const QString& name, const QString& chapterId) {
    const QString text = textOf(chapterId);
    ::testing::AssertionResult step = withoutPanel();
    if (step)
      step = me().waitUntil([&] { return controller->chapterName.value() == name && currentText(controller) == text; },
                            name + QStringLiteral(" with its text"));
    if (step) step = me().waitFor(containing(text.left(4)));
    return step;
  };
  ASSERT_TRUE(shows(QStringLiteral("第一封 家书"), book + "01"));

  ASSERT_TRUE(pickChapter(QStringLiteral("第二封 信封")));
  ASSERT_TRUE(shows(QStringLiteral("第二封 信封"), book + "02")) << "the envelope's data is the text";
  ASSERT_TRUE(pickChapter(QStringLiteral("第三封 旧码")));
  ASSERT_TRUE(shows(QStringLiteral("第三封 旧码"), book + "03")) << "decoded by the charset its answer names";
  me().shot("gbk-chapter");

  const auto failedAndStayed = [&](const QString& chapterId) {
    const QString file = QStringLiteral("/files/%1/%2/%2.txt").arg(book, chapterId);
    ::testing::AssertionResult step =
        me().waitUntil([&] { return !service.requestsTo(file.toStdString()).empty(); }, file + " asked");
    QWidget* face = me().window()->findChild<QWidget*>(QStringLiteral("chapterOpenFailure"));
    if (step && !face) step = ::testing::AssertionFailure() << "the reader has no face for a chapter that fails";
    if (step) step = me().waitFor(flow::Target("网络错误").within(face));
    if (step) step = me().waitFor("点击重试");
    if (step && controller->chapterName.value() != QStringLiteral("第三封 旧码"))
      step = ::testing::AssertionFailure() << "left for " << controller->chapterName.value().toStdString();
    if (step && currentText(controller) != textOf(book + "03"))
      step = ::testing::AssertionFailure() << "the text shown changed";
    return step;
  };
  // An envelope that refuses, picked in the list; its retry asks again and fails again.
  ASSERT_TRUE(pickChapter(QStringLiteral("第四封 退回")));
  ASSERT_TRUE(failedAndStayed(book + "04"));
  me().shot("refused-chapter");
  service.clearLog();
  ASSERT_TRUE(me().click("点击重试"));
  ASSERT_TRUE(failedAndStayed(book + "04"));
  // A press elsewhere (here the one that puts the panel away) takes the face away.
  ASSERT_TRUE(closePanel());
  ASSERT_TRUE(me().waitUntilGone("点击重试"));

  // Reached by the panel's next.
  service.clearLog();
  ASSERT_TRUE(withPanel());
  ASSERT_TRUE(me().click(icon("skip_next")));
  ASSERT_TRUE(failedAndStayed(book + "04"));
  ASSERT_TRUE(closePanel());

  // An empty body, and a missing file.
  service.clearLog();
  ASSERT_TRUE(pickChapter(QStringLiteral("第五封 空信")));
  ASSERT_TRUE(failedAndStayed(book + "05"));
  service.clearLog();
  const std::string missing = QStringLiteral("/files/%1/%2/%2.txt").arg(book, book + "01").toStdString();
  service.setFault("static", missing, {sample::FaultKind::Status, 404});
  ASSERT_TRUE(pickChapter(QStringLiteral("第一封 家书")));
  ASSERT_TRUE(failedAndStayed(book + "01"));
  // Once the file is there again, the retry opens it.
  service.clearFaults();
  ASSERT_TRUE(me().click("点击重试"));
  ASSERT_TRUE(shows(QStringLiteral("第一封 家书"), book + "01"));
  EXPECT_FALSE(me().shows("点击重试"));
}

}  // namespace
