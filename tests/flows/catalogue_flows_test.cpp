// The catalogue as a person walks it: a book's details page with its bottom bar and
// chapter sheet, going back while the card grows, the page's counts and error face
// against a hostile service, the classification filters, and the search page opened,
// closed and opened again.

#include "account_steps.h"
#include "book_steps.h"
#include "canned.h"
#include "catalogue.h"
#include "common/extension/new_pull_ordinary_refresh_widget.h"
#include "common/extension/sliding_sheet.h"
#include "common/utils/list/view_state.h"
#include "common/widgets/circular_progress.h"
#include "common/widgets/open_container_wrapper.h"
#include "pages/application/application_page.h"
#include "pages/classify/classify_page.h"
#include "pages/classify/drop_down_menu.h"
#include "pages/comment/widget/replise_message_widget.h"
#include "pages/details/chapter_card.h"
#include "pages/details/details_page.h"
#include "pages/details/details_style.h"
#include "pages/global/my_app.h"
#include "pages/home/banner_carousel.h"
#include "pages/scout/comic_search_page.h"
#include "pages/scout/scout_controller.h"
#include "platform/animation_controller.h"
#include "platform/clock.h"
#include "platform/container_transform.h"
#include "support/flow/first_visit.h"
#include "support/flow/flow_fixture.h"

#include <QLineEdit>
#include <QSet>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using flow::containing;
using flow::icon;
using flow::named;

// How far two colours lie apart, channel by channel.
int distance(QColor a, QColor b) {
  return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

class CatalogueFlow : public flow::FlowTest {
 protected:
  // The book's card on the home tab opens its details page; answers it once its bottom bar is there.
  DetailsPage* openBook(const char* title) {
    // A card shows its texts in the picture of its face once its cover is in: it is
    // found as the card of that title.
    OpenContainerWrapper* card = nullptr;
    EXPECT_TRUE(me().waitUntil(
        [&] {
          for (OpenContainerWrapper* c : window()->findChildren<OpenContainerWrapper*>())
            if (c->card().title == QString::fromUtf8(title) && me().sees(c)) card = c;
          return card != nullptr;
        },
        QStringLiteral("the card of ") + QString::fromUtf8(title)));
    if (!card) return nullptr;
    me().clickAt(card->mapTo(window(), card->rect().center()));
    EXPECT_TRUE(me().waitForRoute(QStringLiteral("/details")));
    DetailsPage* page = nullptr;
    EXPECT_TRUE(me().waitUntil(
        [&] {
          for (DetailsPage* p : window()->findChildren<DetailsPage*>())
            if (p->bottom() && p->bottom()->isVisible()) page = p;
          return page != nullptr;
        },
        QStringLiteral("the details page with its bottom bar")));
    EXPECT_TRUE(me().waitUntil([this] { return window()->findChildren<platform::ContainerTransition*>().isEmpty(); },
                               QStringLiteral("the card grown into the page")));
    return page;
  }

  // The book's card tapped at its centre, where it shows (its title is found by the
  // card's fields: once its cover is in, the card paints its texts into a picture).
  ::testing::AssertionResult tapCard(const QString& title) {
    OpenContainerWrapper* card = nullptr;
    ::testing::AssertionResult shown = me().waitUntil(
        [&] {
          for (OpenContainerWrapper* c : window()->findChildren<OpenContainerWrapper*>())
            if (c->card().title == title && me().sees(c)) card = c;
          return card != nullptr;
        },
        QStringLiteral("the card of ") + title);
    if (!shown) return shown;
    // The centre of the part of the card one sees (a card of the second row lies partly
    // under the bottom bar).
    const int x = card->width() / 2;
    int top = -1, bottom = -1;
    for (int y = 0; y < card->height(); y += 4) {
      const QPoint at = card->mapTo(window(), QPoint(x, y));
      QWidget* under = window()->rect().contains(at) ? me().widgetAt(at) : nullptr;
      if (under == card || card->isAncestorOf(under)) {
        if (top < 0) top = y;
        bottom = y;
      }
    }
    if (top < 0) return ::testing::AssertionFailure() << "no uncovered point of the card of " << title.toStdString();
    me().clickAt(card->mapTo(window(), QPoint(x, (top + bottom) / 2)));
    return shown;
  }

  // The colour of a chapter card's surface, as the window shows it.
  QColor cardFill(QWidget* card) {
    const QPoint at = card->mapTo(window(), QPoint(ChapterCard::kShadowRoom + 2, card->height() / 2));
    return window()->grab(QRect(at, QSize(1, 1))).toImage().pixelColor(0, 0);
  }

  ComicSearchPage* searchPage() {
    ComicSearchPage* found = nullptr;
    for (ComicSearchPage* p : window()->findChildren<ComicSearchPage*>())
      if (me().sees(p->field())) found = p;
    return found;
  }

  // Opens the search page from the home tab's search bar, types `text` straight away
  // and submits it.
  ::testing::AssertionResult search(const QString& text) {
    ::testing::AssertionResult step = me().click("搜索");
    if (!step) return step;
    step = me().waitUntil([this] { return searchPage() != nullptr; }, QStringLiteral("the search page"));
    if (!step) return step;
    searched_ = searchPage();
    step = me().type(text);
    if (!step) return step;
    if (searched_->field()->text() != text)
      return ::testing::AssertionFailure() << "typed into something else than the search field";
    me().key(Qt::Key_Return);
    return ::testing::AssertionSuccess();
  }

  // The columns of the result cards shown by the page of the last search.
  int resultColumns() {
    QSet<int> lefts;
    if (!searched_) return 0;
    for (OpenContainerWrapper* card : searched_->results()->findChildren<OpenContainerWrapper*>())
      if (me().sees(card)) lefts.insert(card->mapTo(window(), QPoint()).x());
    return int(lefts.size());
  }

  // The page of the last search: its field may lie under the snack bar of a failure.
  QPointer<ComicSearchPage> searched_;

  // The home tab as it stands now, for the person's return to it; its banner turns by itself.
  // Taken once its lists have loaded: a spinner of a part still coming is gone by the
  // return. A list may build its next part's tag while the look is taken; then the
  // look is taken again once that part has come.
  std::unique_ptr<flow::FirstVisit> homeNow(const QString& name) {
    auto* home = window()->findChild<ApplicationPage*>();
    EXPECT_NE(home, nullptr);
    QList<QWidget*> moving;
    for (BannerCarousel* banner : home->findChildren<BannerCarousel*>()) moving << banner;
    // Below the fold too: the held layout counts every part the page shows.
    const auto loading = [home] {
      const QList<CircularProgress*> spinners = home->findChildren<CircularProgress*>();
      return std::any_of(spinners.begin(), spinners.end(), [](CircularProgress* s) { return s->isVisible(); });
    };
    std::unique_ptr<flow::FirstVisit> look;
    for (int tries = 0; tries < 10 && (!look || loading()); ++tries) {
      EXPECT_TRUE(me().waitUntil([&] { return !loading(); }, QStringLiteral("the home tab's lists loaded")));
      look = std::make_unique<flow::FirstVisit>(me(), home, name, moving);
    }
    EXPECT_FALSE(loading()) << "the home tab's lists kept loading";
    return look;
  }

  // A page the details page opens, and the person's way back from it.
  struct Visit {
    const char* name;
    std::function<::testing::AssertionResult()> go;
    std::function<::testing::AssertionResult()> leave;
  };

  // The details page is settled for a first look: its comments in, their rows as tall
  // as their texts (they come squeezed and grow once the page lays them out again).
  ::testing::AssertionResult settled(DetailsPage* page) {
    return me().waitUntil(
        [page] {
          const QList<RepliseMessageWidget*> rows = page->body()->findChildren<RepliseMessageWidget*>();
          return page->body()->findChild<QWidget*>(QStringLiteral("CommentHeading")) != nullptr && rows.size() == 3 &&
                 std::all_of(rows.begin(), rows.end(), [](RepliseMessageWidget* row) {
                   return row->height() >= row->heightForWidth(row->width());
                 });
        },
        "the details page settled, its three comment rows laid out");
  }

  // Each visit goes and comes back; the page is then laid out as before it went.
  void visitAndReturn(DetailsPage* page, const QString& look, const std::vector<Visit>& visits) {
    flow::FirstVisit details(me(), page, look);
    for (const Visit& visit : visits) {
      SCOPED_TRACE(visit.name);
      ASSERT_TRUE(visit.go());
      me().shot(visit.name);
      ASSERT_TRUE(visit.leave());
      ASSERT_TRUE(me().waitForRoute(QStringLiteral("/details")));
      EXPECT_TRUE(details.cameBack());
    }
  }
};

TEST_F(CatalogueFlow, TheDetailsBottomBarShowsItsCardsOpensTheChapterSheetAndAChapter) {
  service.catalogue().with([](sample::CatalogueData& d) {
    std::string desc;
    for (int i = 0; i < 8; ++i) desc += "山村少年拾得一块青石，从此卷入江湖旧事。";
    d.book(sample::ids::kNovelBook)->desc = desc;
  });
  ASSERT_NO_FATAL_FAILURE(start());
  DetailsPage* page = openBook("青石记");
  ASSERT_NE(page, nullptr);
  DetailsBottom* bar = page->bottom();

  // The catalogue button and the strip of cards, painted; the current chapter's card in the accent.
  ASSERT_TRUE(me().waitFor(flow::Target("目录").within(bar)));
  ASSERT_TRUE(me().waitFor(flow::Target("1").within(bar)));
  ASSERT_TRUE(me().waitFor(flow::Target("4").within(bar)));
  ASSERT_GE(bar->cards().size(), 5);
  EXPECT_LT(distance(cardFill(bar->cards()[0]), details_style::kAccent), 16);
  EXPECT_LT(distance(cardFill(bar->cards()[1]), Qt::white), 16);
  EXPECT_TRUE(me().shows(flow::Target("第1章").within(bar)));

  // The comment preview's rows, once they have come, are as tall as their texts: the
  // times and buttons show.
  ASSERT_TRUE(settled(page));
  // The description folds to two lines before "...查看全部".
  ASSERT_TRUE(me().waitFor(containing("查看全部")));
  me().shot("details");
  const QList<flow::Seen> description =
      me().findAll(containing(QString()).within(page->body()->findChild<QWidget*>(QStringLiteral("Description"))));
  EXPECT_EQ(description.size(), 2) << "lines of the folded description";

  // "目录" opens the chapter sheet over the page, and a resize keeps the sheet on top.
  ASSERT_TRUE(me().click(flow::Target("目录").within(bar)));
  ASSERT_TRUE(me().waitFor(containing("第五章 故人")));
  ASSERT_TRUE(me().waitUntil([&] { return page->sheetController()->isPanelOpen(); }, "the sheet at rest"));
  window()->resize(375, 700);
  window()->resize(375, 812);
  const QPoint backArrow = page->topBar()->mapTo(window(), QPoint(20, page->topBar()->height() / 2));
  EXPECT_FALSE(page->topBar()->isAncestorOf(me().widgetAt(backArrow)))
      << "the top bar lies over the open chapter sheet";
  EXPECT_TRUE(me().waitFor(containing("第五章 故人")));
  me().shot("chapter-sheet");

  // A tap above the sheet closes it; a card opens its chapter in the reader.
  me().clickAt(QPoint(187, 60));
  ASSERT_TRUE(me().waitUntilGone(containing("第五章 故人")));
  ASSERT_TRUE(me().click(flow::Target("2").within(bar)));
  ASSERT_TRUE(me().waitForRoute(QStringLiteral("/read_book")));
  EXPECT_TRUE(me().waitFor("第二章 青石"));
}

// Back while the card still grows into the details page, at any moment of the
// transform: the opening is dropped mid-run and the page shrinks back into the card.
TEST_F(CatalogueFlow, BackWhileTheCardGrowsShrinksThePageBackIntoTheCard) {
  ASSERT_NO_FATAL_FAILURE(start());
  platform::Clock::setScale(1e-6);  // virtual time stands still between the jumps
  for (const int backAtMs : {0, 100, 250, 450}) {
    SCOPED_TRACE(backAtMs);
    ASSERT_TRUE(tapCard(QStringLiteral("青石记")));
    ASSERT_TRUE(me().waitForRoute(QStringLiteral("/details")));
    OpenContainerWrapper* card = nullptr;
    for (OpenContainerWrapper* c : window()->findChildren<OpenContainerWrapper*>())
      if (c->transition()) card = c;
    ASSERT_NE(card, nullptr);
    QPointer<platform::ContainerTransition> opening = card->transition();
    platform::Clock::advance(backAtMs);
    const double reached = double(backAtMs) / platform::ContainerTransition::kDurationMs;
    ASSERT_TRUE(me().waitUntil([&] { return opening && opening->progress() >= reached - 0.01; }, "the transform on"));
    EXPECT_TRUE(opening->isVisible());

    // The transform paints over the page and lets presses through: a press where the
    // page's back arrow lies, though the growing card hides it yet.
    DetailsPage* page = window()->findChild<DetailsPage*>();
    ASSERT_NE(page, nullptr);
    me().clickAt(page->topBar()->mapTo(window(), QPoint(20, page->topBar()->height() / 2)));
    ASSERT_TRUE(me().waitForRoute(QStringLiteral("/application")));
    ASSERT_TRUE(me().waitUntil([&] { return !opening; }, "the opening transform gone"));
    QPointer<platform::ContainerTransition> closing = card->transition();
    ASSERT_TRUE(closing);
    platform::Clock::advance(platform::ContainerTransition::kDurationMs);
    ASSERT_TRUE(me().waitUntil([&] { return !closing; }, "the page shrunk into the card"));
    EXPECT_TRUE(me().sees(card));
  }
  platform::Clock::reset();
}

// Counts from a service that sends 2^63-1 for each show within bounds, and a like on
// such a comment keeps its count there.
TEST_F(CatalogueFlow, CountsOfAHostileServiceShowWithinBoundsAndALikeKeepsThemThere) {
  service.setFilter("/portal/comments", sample::canned::hostile(sample::canned::Hostile::maxInteger));
  ASSERT_NO_FATAL_FAILURE(start({.signedIn = true}));
  DetailsPage* page = openBook("青石记");
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(me().waitFor("- 共 9999999999+ 条"));
  ASSERT_TRUE(
      me().waitUntil([&] { return page->body()->findChild<RepliseMessageWidget*>() != nullptr; }, "the comment rows"));
  auto* row = page->body()->findChild<RepliseMessageWidget*>();
  ASSERT_TRUE(me().waitFor(flow::Target("9999999999+").within(row)));
  const size_t evaluated = service.requestsTo("/portal/evaluate").size();
  ASSERT_TRUE(me().click(named("LikeButton").within(row)));
  ASSERT_TRUE(
      me().waitUntil([&] { return service.requestsTo("/portal/evaluate").size() > evaluated; }, "the like sent"));
  row = page->body()->findChild<RepliseMessageWidget*>();
  ASSERT_TRUE(me().waitFor(flow::Target("9999999999+").within(row)));
  me().shot("counts");

  ASSERT_TRUE(me().click("- 共 9999999999+ 条"));
  ASSERT_TRUE(me().waitForRoute(QStringLiteral("/comment")));
  ASSERT_TRUE(me().waitFor(containing("共9999999999+条回复")));
}

// A details answer the page cannot read, or none at all, shows the page's error face
// under the cover; its retry loads the book once the service answers as it should.
TEST_F(CatalogueFlow, ADetailsAnswerThePageCannotReadShowsTheErrorFaceWhoseRetryLoadsTheBook) {
  using sample::canned::Hostile;
  struct Case {
    const char* title;  // a book each: a book once loaded is answered from the stored detail
    const char* what;
    std::function<void(sample::SampleService&)> spoil;
  };
  const Case cases[] = {
      {"星港漫游", "wrong types",
       [](auto& s) { s.setFilter("/portal/bookDetail", sample::canned::hostile(Hostile::wrongType)); }},
      {"青石记", "nulls", [](auto& s) { s.setFilter("/portal/bookDetail", sample::canned::hostile(Hostile::null)); }},
      {"听雨集", "the service away",
       [](auto& s) {
         for (const std::string& listener : s.listeners())
           if (listener.rfind("api", 0) == 0) s.setFault(listener, "", {sample::FaultKind::Refuse});
       }},
  };
  ASSERT_NO_FATAL_FAILURE(start());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil(service);
    ASSERT_TRUE(tapCard(QString::fromUtf8(c.title)));
    ASSERT_TRUE(me().waitForRoute(QStringLiteral("/details")));
    ASSERT_TRUE(me().waitUntil([this] { return me().showsFace(ViewState::error); }, "the error face"));
    me().shot(QStringLiteral("failed-%1").arg(QString::fromUtf8(c.title)));

    service.clearFaults();
    service.clearAnswers();
    ASSERT_TRUE(me().click("点击重试"));
    auto* page = window()->findChild<DetailsPage*>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(me().waitFor(flow::Target(c.title).within(page->body())));
    ASSERT_TRUE(me().waitUntil([&] { return page->bottom() != nullptr; }, "the bottom bar"));
    EXPECT_TRUE(me().waitFor(flow::Target("目录").within(page->bottom())));
    EXPECT_FALSE(me().showsFace(ViewState::error));
    ASSERT_TRUE(me().click(icon("arrow_back")));
    ASSERT_TRUE(me().waitForRoute(QStringLiteral("/application")));
  }
}

// The shelf button reads the shelf of the account signed in. Signed out it offers
// "加入书架" and leads to the sign-in; back on the page signed in, it shows the book
// on the account's shelf. Signed out again, the book opened anew is on nobody's.
TEST_F(CatalogueFlow, TheShelfButtonFollowsTheSessionBothWays) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NE(openBook("青石记"), nullptr);
  ASSERT_TRUE(me().waitFor("加入书架"));
  ASSERT_TRUE(me().click("加入书架"));
  ASSERT_TRUE(me().waitForRoute(QStringLiteral("/sign_in")));
  ASSERT_TRUE(flow::fillInTheDemoUser(me()));
  ASSERT_TRUE(me().click("登录"));
  ASSERT_TRUE(me().waitForRoute(QStringLiteral("/details")));
  // The account's shelf comes a moment after the sign-in; the book is on it.
  ASSERT_TRUE(me().waitFor("移除书架"));
  EXPECT_FALSE(me().shows("加入书架"));
  me().shot("details-signed-in");

  ASSERT_TRUE(me().click(icon("arrow_back")));
  ASSERT_TRUE(me().waitForRoute(QStringLiteral("/application")));
  ASSERT_TRUE(me().click("我的"));
  // The settings are the last row of the menu, below the fold.
  me().wheel(QPoint(187, 700), -600);
  ASSERT_TRUE(me().click("设置"));
  ASSERT_TRUE(me().click("退出登录"));
  ASSERT_TRUE(me().waitForRoute(QStringLiteral("/application")));
  ASSERT_TRUE(me().click("首页"));
  ASSERT_NE(openBook("青石记"), nullptr);
  ASSERT_TRUE(me().waitFor("加入书架"));
  EXPECT_FALSE(me().shows("移除书架"));
  me().shot("details-signed-out");
}

// The reader, the player, the sign-in page and the comments, each left again, bring
// the details page back as it was: the bottom bar's cards whole.
TEST_F(CatalogueFlow, TheDetailsPageComesBackAsItWasFromThePagesItOpens) {
  ASSERT_NO_FATAL_FAILURE(start());
  DetailsPage* page = openBook("青石记");
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(settled(page));
  DetailsBottom* bar = page->bottom();
  const auto arrowBack = [this] { return me().click(icon("arrow_back")); };
  const auto escape = [this] {
    me().key(Qt::Key_Escape);
    return ::testing::AssertionSuccess();
  };
  const std::vector<Visit> visits = {
      {"reader",
       [&] {
         ::testing::AssertionResult step = me().click(flow::Target("2").within(bar));
         if (step) step = me().waitForRoute(QStringLiteral("/read_book"));
         if (step) step = me().waitFor("第二章 青石");
         return step;
       },
       escape},
      {"sign-in",
       [&] {
         ::testing::AssertionResult step = me().click("加入书架");
         if (step) step = me().waitForRoute(QStringLiteral("/sign_in"));
         if (step) step = me().waitFor("手机号");
         return step;
       },
       arrowBack},
  };
  ASSERT_NO_FATAL_FAILURE(visitAndReturn(page, QStringLiteral("details"), visits));
  // The comments and the listen button below them lie below the fold: the page is held
  // as it stands scrolled to them.
  me().wheel(QPoint(187, 500), -600);
  ASSERT_TRUE(me().waitFor(named("CommentHeading")));
  ASSERT_TRUE(me().waitFor(named("ListenButton")));
  const std::vector<Visit> atComments = {
      {"player",
       [&] {
         ::testing::AssertionResult step = me().click(named("ListenButton"));
         if (step) step = me().waitForRoute(QStringLiteral("/player"));
         return step;
       },
       arrowBack},
      {"comments",
       [&] {
         ::testing::AssertionResult step = me().click(named("CommentHeading"));
         if (step) step = me().waitForRoute(QStringLiteral("/comment"));
         return step;
       },
       escape},
  };
  ASSERT_NO_FATAL_FAILURE(visitAndReturn(page, QStringLiteral("details-at-comments"), atComments));
}

// A locked chapter's card opens the reader on the chapter's purchase sheet; the arrow
// above the sheet brings the details page back as it was.
TEST_F(CatalogueFlow, TheDetailsPageComesBackAsItWasFromALockedChapter) {
  ASSERT_NO_FATAL_FAILURE(start({.signedIn = true}));
  DetailsPage* page = openBook("青石记");
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(settled(page));
  DetailsBottom* bar = page->bottom();
  const std::vector<Visit> visits = {{"purchase",
                                      [&] {
                                        ::testing::AssertionResult step = me().click(flow::Target("4").within(bar));
                                        if (step) step = me().waitFor(containing("需支付"));
                                        if (step) step = flow::sheetsAtRest(me());
                                        return step;
                                      },
                                      [&] { return me().click(icon("arrow_back")); }}};
  ASSERT_NO_FATAL_FAILURE(visitAndReturn(page, QStringLiteral("details"), visits));
}

TEST_F(CatalogueFlow, ClassificationKeepsItsPanelOpenOverTheReloadedGridWithTwoFilters) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(me().waitFor(icon("window")));
  const std::unique_ptr<flow::FirstVisit> home = homeNow(QStringLiteral("home"));
  ASSERT_TRUE(me().click(icon("window")));
  ASSERT_TRUE(me().waitForRoute(QStringLiteral("/classify")));
  ASSERT_TRUE(me().waitFor("题材"));
  // The labels and the first page are in: the chips stand still under the person's finger.
  ASSERT_TRUE(me().waitUntil(
      [this] {
        return !service.requestsTo("/portal/allLabel").empty() && !service.requestsTo("/portal/classPage").empty() &&
               !window()->findChildren<OpenContainerWrapper*>().isEmpty();
      },
      "the labels and the first page"));

  // A style: the panel stays open over the reloaded grid and shows the choice.
  const auto panelAtRest = [this] {
    auto* page = window()->findChild<ClassifyPage*>();
    DropDownMenu* menu = page ? page->dropDownMenu() : nullptr;
    return menu && menu->panel() && !menu->animation()->isAnimating() && menu->animation()->value() == 1.0;
  };
  ASSERT_TRUE(me().click("题材"));
  ASSERT_TRUE(me().waitUntil(panelAtRest, "the style panel open"));
  ASSERT_TRUE(me().click("奇幻"));
  ASSERT_TRUE(me().waitUntil(
      [this] {
        const auto asked = service.requestsTo("/portal/classPage");
        return asked.back().query.find("styleNo=2") != std::string::npos;
      },
      "the grid asked again for the style"));
  ASSERT_TRUE(me().waitUntil([this] { return me().findAll("奇幻").size() >= 2; }, "the header and the chip"));
  const flow::Seen chip = me().findAll("奇幻").last();
  EXPECT_TRUE(me().aimsAt(chip.centre(), chip.widget)) << "the reloaded grid lies over the panel";
  EXPECT_TRUE(me().shows(named("FilterOverlay")));
  me().shot("style-chosen");

  // An area from the other menu: its panel replaces the first, the two filters travel together.
  ASSERT_TRUE(me().click("性别·地区·状态"));
  ASSERT_TRUE(me().waitUntil(panelAtRest, "the filter panel open"));
  ASSERT_TRUE(me().click("日漫"));
  ASSERT_TRUE(me().waitFor("性别·日漫·状态"));
  ASSERT_TRUE(me().waitUntil(
      [this] {
        const std::string query = service.requestsTo("/portal/classPage").back().query;
        return query.find("styleNo=2") != std::string::npos && query.find("areaType=2") != std::string::npos;
      },
      "the grid asked for the style and the area"));
  ASSERT_TRUE(me().waitFor("日漫"));
  const flow::Seen area = me().findAll("日漫").last();
  EXPECT_TRUE(me().aimsAt(area.centre(), area.widget));
  me().shot("two-filters");

  // The scrim closes the panel; the grid is reachable again.
  me().clickAt(QPoint(187, 760));
  ASSERT_TRUE(me().waitUntil([this] { return !me().shows(named("FilterOverlay")); }, "the panel closed"));

  // Escape closes an open panel first, then leaves for the home tab, laid out as it was.
  // The style's drop-down is named by the style chosen now.
  ASSERT_TRUE(me().click("奇幻"));
  ASSERT_TRUE(me().waitUntil(panelAtRest, "the style panel open"));
  me().key(Qt::Key_Escape);
  ASSERT_TRUE(me().waitUntil([this] { return !me().shows(named("FilterOverlay")); }, "the panel closed by Escape"));
  EXPECT_EQ(me().routeOnTop(), QStringLiteral("/classify"));
  me().key(Qt::Key_Escape);
  ASSERT_TRUE(me().waitForRoute(QStringLiteral("/application")));
  EXPECT_TRUE(home->cameBack());
}

// Closed by its arrow, then by Escape: each time the home tab comes back as it was.
TEST_F(CatalogueFlow, SearchClosedAndOpenedAgainKeepsTwoColumnsAndTakesTypingAtOnce) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(me().waitFor("搜索"));
  const std::unique_ptr<flow::FirstVisit> home = homeNow(QStringLiteral("home"));
  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE(opening);
    ASSERT_TRUE(search(QStringLiteral("星")));
    ASSERT_TRUE(me().waitUntil([this] { return resultColumns() > 0; }, QStringLiteral("the result cards")));
    EXPECT_EQ(resultColumns(), 2) << "max(2, floor(375 / 200)) columns";
    me().shot(QStringLiteral("results-%1").arg(opening));
    if (opening == 1) {
      ASSERT_TRUE(me().click(icon("arrow_back")));
    } else {
      me().key(Qt::Key_Escape);
    }
    ASSERT_TRUE(me().waitForRoute(QStringLiteral("/application")));
    EXPECT_TRUE(home->cameBack());
  }
}

TEST_F(CatalogueFlow, AFailedFirstSearchPageShowsTheErrorFaceWhichAPullLoadsAgain) {
  // The search controller lives for the process, past one client run: a run starts with no cards.
  ScoutController::to().pullRefresherOrdinaryController()->reset();
  ASSERT_NO_FATAL_FAILURE(start());
  for (const std::string& listener : service.listeners())
    if (listener.rfind("api", 0) == 0)
      service.setFault(listener, "/portal/searchNew", {sample::FaultKind::Status, 503});
  ASSERT_TRUE(search(QStringLiteral("星")));
  ASSERT_TRUE(me().waitUntil([this] { return me().showsFace(ViewState::error); }, "the error face"));
  EXPECT_FALSE(me().showsFace(ViewState::loading));
  me().shot("search-failed");

  // Pulled down while the service still fails: asked again, and the error face stays.
  const auto asked = [this] { return service.requestsTo("/portal/searchNew").size(); };
  const size_t failed = asked();
  me().drag(QPoint(187, 250), QPoint(187, 650), 20, 16);
  ASSERT_TRUE(me().waitUntil([&] { return asked() > failed; }, "the search asked again"));
  ASSERT_TRUE(
      me().waitUntil([&] { return searched_ && !searched_->results()->indicator()->isRefreshing(); }, "the pull done"));
  EXPECT_TRUE(me().showsFace(ViewState::error));
  EXPECT_FALSE(me().showsFace(ViewState::loading));

  // Pulled down once the service answers: the cards.
  service.clearFaults();
  me().drag(QPoint(187, 250), QPoint(187, 650), 20, 16);
  ASSERT_TRUE(me().waitUntil([this] { return resultColumns() == 2; }, QStringLiteral("the result cards")));
  EXPECT_FALSE(me().showsFace(ViewState::error));
}

}  // namespace
