#include "pages/home/banner_carousel.h"
#include "pages/home/home_style.h"
#include "pages/home/home_tab_bar.h"
#include "pages/home/load_list_helper.h"
#include "pages/home/plus_home_controller.h"
#include "pages/home/plus_home_page.h"
#include "pages/home/plus_page.h"
#include "pages/home/plus_rank_page.h"
#include "pages/home/vw_channel_builder.h"

#include "common/extension/new_pull_ordinary_refresh_widget.h"
#include "common/extension/tab_bar_view.h"
#include "common/services/account_fixture.h"
#include "common/services/details_service.h"
#include "common/utils/list/load_tag_builder.h"
#include "common/widgets/app_bar_bg_wiew.h"
#include "common/widgets/appbar_header_pages.h"
#include "common/widgets/my_search_bar.h"
#include "common/widgets/network_image_loader.h"
#include "common/widgets/open_container_wrapper.h"
#include "data/repositories/home_repository.h"
#include "data/service/database/local_database.h"
#include "pages/global/page_plugins.h"
#include "platform/page_view.h"
#include "platform/scroll_view.h"
#include "support/pointer_input.h"
#include "support/rendering.h"

#include <QCoro/QCoroFuture>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QPromise>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <nlohmann/json.hpp>

namespace {

using account_testing::AccountTest;
using testing_support::await;
using testing_support::spinUntil;

Subject subject(const char* title, std::optional<qint64> maxLength, std::optional<qint64> pageSize = 20) {
  return Subject{.callParam = QStringLiteral("{}"),
                 .callName = QStringLiteral("subjectPage"),
                 .maxLength = maxLength,
                 .pageSize = pageSize,
                 .title = QString::fromUtf8(title)};
}

QList<ClassPage> classPages(int n) {
  QList<ClassPage> list;
  for (int i = 0; i < n; ++i)
    list << ClassPage{.cover = QString(), .bookId = QString::number(i), .title = QStringLiteral("t")};
  return list;
}

// A channel over a fake page source: `pages(subject, pageNum)` gives the number of cards.
struct Channel {
  explicit Channel(QList<Subject> subjects) {
    VwChannelVO vo{
        .channelName = QStringLiteral("c"), .channelType = 1, .channelCode = QStringLiteral("code"), .bannerType = 0};
    vo.subjects = std::move(subjects);
    builder = std::make_unique<GeneralBuilder>(vo);
    builder->loadListHelper()->setPageLoader([this](qint64 page, const ClassPageSubject& s) {
      asked.emplace_back(s.title, page);
      return answer(pages(s.title, page));
    });
  }
  static QCoro::Task<ClassPageResponse> answer(int n) {
    ClassPageResponse r;
    r.list = classPages(n);
    co_return r;
  }
  // Runs the tag's loads until the channel ends, or `limit` loads.
  void loadAll(int limit = 100) {
    await(builder->loadList());
    for (int i = 0; i < limit && !builder->isLast(); ++i) await(builder->skipNext(RefreshType::append));
  }
  ClassPageSubject& at(int i) { return builder->loadListHelper()->subjects()[std::size_t(i)]; }
  static int cardCount(const ClassPageSubject& s) {
    int n = 0;
    for (const auto& e : s.entitys->list()) n += dynamic_cast<ClassPageSubjectBuilder*>(e.get()) ? 1 : 0;
    return n;
  }
  static bool endsWithTag(const ClassPageSubject& s) {
    return !s.entitys->isEmpty() && dynamic_cast<LoadTagBuilder*>(s.entitys->list().back().get());
  }

  std::function<int(const QString&, qint64)> pages = [](const QString&, qint64) { return 20; };
  std::vector<std::pair<QString, qint64>> asked;
  std::unique_ptr<GeneralBuilder> builder;
};

TEST(LoadListHelper, SubjectsEndAtTheirCapOrTheirFirstEmptyPage) {
  struct Case {
    const char* name;
    std::optional<qint64> maxLength;
    std::function<int(qint64)> page;  // cards of each page of the first subject
    qint64 pagesAsked;                // of the first subject
    int cardsShown;
  };
  const Case cases[] = {
      {"default cap, endless", std::nullopt, [](qint64) { return 20; }, 25, 500},
      {"cap 30", 30, [](qint64) { return 20; }, 2, 40},
      {"no cap", -1, [](qint64 p) { return p <= 7 ? 20 : 0; }, 8, 140},
      {"a short page goes on", 500, [](qint64 p) { return p == 1 ? 7 : 0; }, 2, 7},
  };
  for (const Case& c : cases) {
    Channel channel({subject("A", c.maxLength), subject("B", 500)});
    channel.pages = [&](const QString& title, qint64 p) { return title == "A" ? c.page(p) : 0; };
    channel.loadAll();
    qint64 asked = 0;
    for (const auto& [title, page] : channel.asked) asked += title == "A" ? 1 : 0;
    EXPECT_EQ(asked, c.pagesAsked) << c.name;
    EXPECT_EQ(Channel::cardCount(channel.at(0)), c.cardsShown) << c.name;
    EXPECT_TRUE(channel.at(0).finished) << c.name;
    // The next subject starts at page 1, right after the first one's last page.
    ASSERT_GT(channel.asked.size(), std::size_t(c.pagesAsked)) << c.name;
    EXPECT_EQ(channel.asked[std::size_t(c.pagesAsked)], std::make_pair(QStringLiteral("B"), qint64(1))) << c.name;
    EXPECT_TRUE(channel.builder->isLast()) << c.name;
  }
}

TEST(LoadListHelper, OneTagEndsTheListAndTheLastSubjectKeepsIt) {
  Channel channel({subject("A", 500), subject("B", 500), subject("C", 500)});
  // A's first page is empty; B has one page; C none.
  channel.pages = [](const QString& t, qint64 p) { return t == "B" && p == 1 ? 3 : 0; };
  await(channel.builder->loadList());
  EXPECT_EQ(channel.at(0).entitys->length(), 1);  // the tag alone
  EXPECT_TRUE(Channel::endsWithTag(channel.at(0)));
  await(channel.builder->skipNext(RefreshType::append));
  // B's first page took A's tag away: A's section is empty and no longer shown.
  EXPECT_TRUE(channel.at(0).entitys->isEmpty());
  EXPECT_EQ(channel.at(1).entitys->length(), 4);
  channel.loadAll();
  EXPECT_TRUE(channel.builder->isLast());
  // B kept its cards; C's empty first page moved the one tag to C.
  EXPECT_FALSE(Channel::endsWithTag(channel.at(1)));
  EXPECT_EQ(channel.at(2).entitys->length(), 1);
  const auto asked = channel.asked;
  await(channel.builder->skipNext(RefreshType::append));
  EXPECT_EQ(channel.asked, asked);  // nothing more is asked at the end
}

TEST(LoadListHelper, NoSecondRequestWhileOneIsOutAndAPullDownDropsTheLatePage) {
  Channel channel({subject("A", 500)});
  // The page is held until the test lets it go.
  QPromise<void> gate;
  gate.start();
  QFuture<void> released = gate.future();
  channel.builder->loadListHelper()->setPageLoader([&](qint64 page, const ClassPageSubject&) {
    channel.asked.emplace_back(QStringLiteral("A"), page);
    return [](QFuture<void> go) -> QCoro::Task<ClassPageResponse> {
      co_await go;
      ClassPageResponse r;
      r.list = classPages(20);
      co_return r;
    }(released);
  });
  QCoro::Task<bool> first = channel.builder->skipNext(RefreshType::append);
  EXPECT_FALSE(await(channel.builder->skipNext(RefreshType::append)));
  EXPECT_EQ(channel.asked.size(), 1u);
  // A pull-down while page 1 is out: the late page must not reach the fresh list.
  channel.builder->loadListHelper()->rest();
  gate.finish();
  EXPECT_FALSE(await(std::move(first)));
  EXPECT_TRUE(channel.at(0).entitys->isEmpty());
  EXPECT_EQ(channel.builder->loadListHelper()->pageNum(), 1);
}

TEST(HomeChannels, BuildersFollowTheConfigurationOnlyWhenItChanges) {
  PlusHomeController controller;
  const QList<VwChannelVO> channels = {VwChannelVO{.channelName = QStringLiteral("a"), .channelType = 1},
                                       VwChannelVO{.channelName = QStringLiteral("b"), .channelType = 3},
                                       VwChannelVO{.channelName = QStringLiteral("c"), .channelType = 2}};
  controller.initData(channels);
  ASSERT_EQ(controller.builders().size(), 2);
  EXPECT_TRUE(qobject_cast<GeneralBuilder*>(controller.builders()[0]));
  EXPECT_TRUE(qobject_cast<PlusRankBuilder*>(controller.builders()[1]));
  const auto before = controller.builders();
  controller.initData(channels);
  EXPECT_EQ(controller.builders(), before);
  controller.initData({});
  EXPECT_EQ(controller.builders(), before);
  controller.initData({channels[2]});
  ASSERT_EQ(controller.builders().size(), 1);
  EXPECT_NE(controller.builders()[0], before[1]);
}

TEST(HomeChannels, RankSegmentsComeFromCompleteChildrenOnce) {
  VwChannelVO rank{.channelName = QStringLiteral("排行"), .channelType = 2};
  for (const char* name : {"人气榜", "新书榜", "收藏榜"}) {
    VwChannelVO child{.channelName = QString::fromUtf8(name), .channelCode = QString::fromUtf8(name)};
    child.subjects = {subject(name, 500)};
    rank.children << child;
  }
  rank.children[2].subjects.clear();  // incomplete: no segment from here on
  PlusRankBuilder builder(rank);
  await(builder.initData());
  EXPECT_EQ(builder.titles().values(), (QStringList{"人气榜", "新书榜"}));
  await(builder.loadList());
  EXPECT_EQ(builder.pages().size(), 2);
  PlusRankBuilder empty(VwChannelVO{.channelType = 2});
  await(empty.initData());
  EXPECT_TRUE(empty.titles().isEmpty());
}

TEST(HomeChannels, BannerLinksAndSlideSizes) {
  struct Case {
    std::optional<QString> link, note;
    std::optional<QString> bookId;
  };
  const Case cases[] = {
      {"1/1001", "n", "1001"},
      {"1001", "n", std::nullopt},
      {"a/b/c", "n", "b"},
      {"1/1001", std::nullopt, std::nullopt},
      {std::nullopt, "n", std::nullopt},
      {"1/", "n", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto slide =
        Movies::from(Banner{.picUrl = QStringLiteral("http://x/p.jpg"), .linkUrl = c.link, .note = c.note});
    EXPECT_EQ(slide ? std::optional(slide->bookId) : std::nullopt, c.bookId) << c.link.value_or("-").toStdString();
  }
  const QSizeF wide = BannerBuilder::fractionSlideSize({1000, 800});
  EXPECT_NEAR(wide.height(), 336, 1e-9);
  EXPECT_NEAR(wide.width(), 246.4, 1e-9);
  struct Kind {
    std::optional<qint64> type;
    BannerBuilder::Kind kind;
  };
  for (const Kind& k : {Kind{std::nullopt, BannerBuilder::Kind::ordinary}, Kind{0, BannerBuilder::Kind::none},
                        Kind{1, BannerBuilder::Kind::fraction}, Kind{2, BannerBuilder::Kind::ordinary}}) {
    EXPECT_EQ(BannerBuilder::kindOf(k.type), k.kind);
  }
}

class HomePageTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    PagePlugins::install();
    await(LocalDatabase::init(dir.filePath(QStringLiteral("my_database.db"))));
  }
  void TearDown() override {
    settleRequests();
    spinUntil([] { return NetworkImageLoader::instance().isIdle(); });
    await(LocalDatabase::close());
    AccountTest::TearDown();
  }
  void putServices() override {
    AccountTest::putServices();
    platform::Services::put(std::make_unique<DetailsService>());
  }
  // Shows the page that `make` makes in the window, as the navigator's current page.
  template <typename Page>
  Page* show(std::function<QWidget*()> make) {
    navigator->push(platform::RoutePage{QStringLiteral("/page"),
                                        [make](const platform::Route&) -> QWidget* { return make(); }, nullptr});
    window->show();
    return qobject_cast<Page*>(navigator->current()->page());
  }
  QTemporaryDir dir;
};

TEST_F(HomePageTest, ScrollsAChannelToItsEndAndOpensABook) {
  // The sample service's home page: its listening channel has two subjects and no banner.
  const PageConfigResponse pages = await(HomeRepository::pageConfig());
  QList<VwChannelVO> channels;
  for (const auto& page : pages.vwPageVOS)
    if (page.pageType == 1) channels = page.vwChannelVOS;
  ASSERT_GE(channels.size(), 3);
  PlusHomeController controller;
  auto* home = show<PlusHomePage>([&] { return new PlusHomePage(controller, channels); });
  ASSERT_NE(home, nullptr);
  ASSERT_EQ(home->tabBar()->count(), channels.size());
  EXPECT_EQ(home->tabBar()->tabText(2), QStringLiteral("听书"));
  home->tabBar()->setCurrentIndex(2);
  auto* channel = home->currentChannel()->findChild<PlusPage*>();
  ASSERT_NE(channel, nullptr);
  ASSERT_TRUE(spinUntil([&] { return channel->findChildren<OpenContainerWrapper*>().size() > 4; }));
  testing_support::saveShot(window.get(), QStringLiteral("home"));
  platform::ScrollView* scroll = channel->scrollView();
  const auto endText = [&] {
    for (QLabel* l : channel->findChildren<QLabel*>())
      if (l->text() == QStringLiteral("没有更多啦") && l->isVisibleTo(channel)) return true;
    return false;
  };
  ASSERT_TRUE(spinUntil([&] {
    scroll->layoutNow();
    scroll->jumpTo(scroll->maxScrollExtent());
    return endText();
  }));
  testing_support::saveShot(window.get(), QStringLiteral("home_end"));
  // A card near the end opens the book's details.
  QList<OpenContainerWrapper*> cards = channel->findChildren<OpenContainerWrapper*>();
  cards.erase(std::remove_if(cards.begin(), cards.end(), [&](auto* c) { return !c->isVisibleTo(channel); }),
              cards.end());
  ASSERT_FALSE(cards.isEmpty());
  cards.back()->openDetails();
  ASSERT_TRUE(spinUntil([&] { return navigator->current()->name() == QString(AppRoutes::details); }));
}

// The channels of the sample service's home page: 推荐, 漫画, 听书, 专题, 精选 and the rank channel 排行.
QList<VwChannelVO> sampleChannels() {
  const PageConfigResponse pages = await(HomeRepository::pageConfig());
  for (const auto& page : pages.vwPageVOS)
    if (page.pageType == 1) return page.vwChannelVOS;
  return {};
}

void wheel(QWidget* w, QPoint angle, QPoint pixel = {}, Qt::ScrollPhase phase = Qt::NoScrollPhase) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QWheelEvent e(at, w->mapToGlobal(at), pixel, angle, Qt::NoButton, Qt::NoModifier, phase, false);
  QCoreApplication::sendEvent(w, &e);
}

bool settled(platform::Scrollable* view) {
  return spinUntil([&] { return !view->isScrolling(); });
}

TEST_F(HomePageTest, ChannelsMoveWithSidewaysDragsWheelsAndRankEndsWithTheTabBarFollowing) {
  platform::Clock::setScale(20);
  const QList<VwChannelVO> channels = sampleChannels();
  ASSERT_EQ(channels.size(), 6);
  const int rankAt = 5;
  PlusHomeController controller;
  auto* home = show<PlusHomePage>([&] { return new PlusHomePage(controller, channels); });
  ASSERT_NE(home, nullptr);
  platform::PageView* pages = home->tabView()->pageView();
  const auto at = [&](int channel) {
    return pages->currentPage() == channel && home->tabBar()->currentIndex() == channel &&
           home->currentChannel()->isVisible();
  };
  quint64 clock = 1000;
  const QPoint middle = pages->mapTo(window.get(), QPoint(pages->width() / 2, pages->height() / 2));
  // A fast drag to the left brings the next channel, one to the right the previous one.
  testing_support::drag(window.get(), middle + QPoint(100, 0), middle - QPoint(100, 0), 10, 8, clock);
  ASSERT_TRUE(settled(pages));
  EXPECT_TRUE(at(1));
  EXPECT_NE(home->currentChannel()->findChild<PlusPage*>(), nullptr) << "the swiped-to channel is made";
  clock += 1000;
  testing_support::drag(window.get(), middle - QPoint(100, 0), middle + QPoint(100, 0), 10, 8, clock);
  ASSERT_TRUE(settled(pages));
  EXPECT_TRUE(at(0));

  // The wheel: a sideways notch turns one channel, a vertical one none; a touchpad
  // gesture turns one channel however long it runs.
  struct Step {
    QPoint angle, pixel;
    std::vector<Qt::ScrollPhase> phases;
    int channel;
  };
  const Step steps[] = {
      {{-120, 0}, {}, {Qt::NoScrollPhase}, 1},
      {{-120, 0}, {}, {Qt::NoScrollPhase}, 2},
      {{0, -120}, {}, {Qt::NoScrollPhase}, 2},
      {{120, 0}, {}, {Qt::NoScrollPhase}, 1},
      {{-40, 0}, {}, {Qt::NoScrollPhase, Qt::NoScrollPhase}, 1},  // fine notches: less than one notch in all
      {{-16, 0},
       {-8, 0},
       {Qt::ScrollBegin, Qt::ScrollUpdate, Qt::ScrollUpdate, Qt::ScrollUpdate, Qt::ScrollUpdate, Qt::ScrollUpdate,
        Qt::ScrollUpdate, Qt::ScrollUpdate, Qt::ScrollUpdate, Qt::ScrollUpdate, Qt::ScrollMomentum, Qt::ScrollEnd},
       2},
      {{16, 0}, {8, 0}, {Qt::ScrollBegin, Qt::ScrollUpdate, Qt::ScrollUpdate, Qt::ScrollEnd}, 2},  // 16 px: too short
  };
  for (const Step& s : steps) {
    for (Qt::ScrollPhase phase : s.phases)
      wheel(pages, phase == Qt::ScrollBegin || phase == Qt::ScrollEnd ? QPoint() : s.angle,
            phase == Qt::ScrollBegin || phase == Qt::ScrollEnd ? QPoint() : s.pixel, phase);
    ASSERT_TRUE(settled(pages));
    EXPECT_TRUE(at(s.channel)) << s.angle.x() << "," << s.angle.y() << " x" << s.phases.size() << " is at "
                               << pages->currentPage();
  }

  // The rank channel: drags between its segments stay inside; past its first segment
  // the home tabs move to the previous channel.
  home->tabBar()->setCurrentIndex(rankAt);
  ASSERT_TRUE(settled(pages));
  ASSERT_TRUE(at(rankAt));
  auto* rank = home->currentChannel()->findChild<PlusRankPage*>();
  ASSERT_NE(rank, nullptr);
  ASSERT_TRUE(spinUntil([&] { return rank->pageView() && rank->pageView()->count() == 3; }));
  platform::PageView* segments = rank->pageView();
  QCoreApplication::processEvents();
  const QPoint grid = segments->mapTo(window.get(), QPoint(segments->width() / 2, segments->height() / 2));
  clock += 1000;
  testing_support::drag(window.get(), grid + QPoint(100, 0), grid - QPoint(100, 0), 10, 8, clock);
  ASSERT_TRUE(settled(segments));
  ASSERT_TRUE(settled(pages));
  EXPECT_EQ(rank->currentSegment(), 1);
  EXPECT_TRUE(rank->segments()->button(1)->isChecked()) << "the segments follow the swipe";
  EXPECT_TRUE(at(rankAt));
  wheel(segments, {-120, 0});
  ASSERT_TRUE(settled(segments));
  EXPECT_EQ(rank->currentSegment(), 2);
  wheel(segments, {-120, 0});  // past the last segment, with no channel after it
  ASSERT_TRUE(settled(pages));
  EXPECT_TRUE(at(rankAt));
  rank->onValueChanged(0);
  EXPECT_EQ(rank->currentSegment(), 0);
  clock += 1000;
  testing_support::drag(window.get(), grid - QPoint(100, 0), grid + QPoint(100, 0), 10, 8, clock);
  ASSERT_TRUE(settled(segments));
  ASSERT_TRUE(settled(pages));
  EXPECT_TRUE(at(rankAt - 1)) << "a drag past the first segment moves the home tabs";
  // And the wheel hands over the same way.
  home->tabBar()->setCurrentIndex(rankAt);
  ASSERT_TRUE(settled(pages));
  ASSERT_TRUE(spinUntil([&] { return home->currentChannel()->findChild<PlusRankPage*>() != nullptr; }));
  rank = home->currentChannel()->findChild<PlusRankPage*>();
  EXPECT_EQ(rank->currentSegment(), 0);
  wheel(rank->pageView(), {120, 0});
  ASSERT_TRUE(settled(pages));
  EXPECT_TRUE(at(rankAt - 1));
}

TEST(HomeTabBar, TheSearchPillRisesIntoTheRowAndShowsAsTheHeaderCollapses) {
  struct Case {
    double fraction, top;
    double minOpacity, maxOpacity;
  };
  for (const Case& c :
       {Case{0, 48, 0, 0}, Case{0.5, 29, 0.05, 0.95}, Case{0.999, 10.038, 0.99, 1}, Case{1, 10, 1, 1}}) {
    EXPECT_NEAR(HomeTabBar::getTop(c.fraction), c.top, 1e-9) << c.fraction;
    EXPECT_GE(HomeTabBar::pillOpacity(c.fraction), c.minOpacity) << c.fraction;
    EXPECT_LE(HomeTabBar::pillOpacity(c.fraction), c.maxOpacity) << c.fraction;
  }
}

// A channel without a name still has a tab that takes a tap; the collapsed header's
// search pill shows over the rank channel's white.
TEST_F(HomePageTest, AnUnnamedChannelsTabTakesATapAndTheSearchPillShowsOverWhite) {
  QList<VwChannelVO> channels = sampleChannels();
  ASSERT_GE(channels.size(), 4);
  channels[1].channelName.reset();
  PlusHomeController controller;
  auto* home = show<PlusHomePage>([&] { return new PlusHomePage(controller, channels); });
  ASSERT_NE(home, nullptr);
  QTabBar* tabs = home->tabBar();
  EXPECT_EQ(tabs->tabText(1), QString());
  const QRect unnamed = tabs->tabRect(1);
  EXPECT_GE(unnamed.width(), 40) << "too narrow to aim at";
  QTest::mouseClick(tabs, Qt::LeftButton, {}, unnamed.center());
  EXPECT_EQ(tabs->currentIndex(), 1);

  home->homeTabBar()->setCollapseFraction(1.0);
  QToolButton* pill = home->homeTabBar()->searchPill();
  ASSERT_TRUE(pill->isVisible());
  QImage over(pill->size(), QImage::Format_ARGB32_Premultiplied);
  over.fill(Qt::white);
  pill->render(&over, QPoint(), QRegion(), QWidget::RenderFlags());
  const QColor fill = over.pixelColor(6, pill->height() / 2);
  EXPECT_GT(std::max({255 - fill.red(), 255 - fill.green(), 255 - fill.blue()}), 12) << "white on white";

  // The expanded header's search field over the rank channel's white header.
  home->homeTabBar()->setCollapseFraction(0.0);
  home->tabBar()->setCurrentIndex(channels.size() - 1);
  ASSERT_TRUE(settled(home->tabView()->pageView()));
  auto* bar = qobject_cast<MySearchBar*>(home->searchBar());
  ASSERT_NE(bar, nullptr);
  QWidget* field = bar->field();
  ASSERT_TRUE(field->isVisible());
  const QImage header = home->grab(QRect(field->mapTo(home, QPoint(0, 0)), field->size())).toImage();
  const QColor ground = header.pixelColor(field->height() / 2 + 2, 3);
  EXPECT_GT(std::max({255 - ground.red(), 255 - ground.green(), 255 - ground.blue()}), 12)
      << "the search field is white on white";
}

TEST_F(HomePageTest, TheHeaderCollapsesWhileTheChannelScrollsAndComesBackTowardsTheStart) {
  const QList<VwChannelVO> channels = sampleChannels();
  PlusHomeController controller;
  auto* home = show<PlusHomePage>([&] { return new PlusHomePage(controller, channels); });
  ASSERT_NE(home, nullptr);
  home->tabBar()->setCurrentIndex(2);  // 听书: two subjects of 20 cards a page, no banner
  ASSERT_TRUE(settled(home->tabView()->pageView()));
  auto* channel = home->currentChannel()->findChild<PlusPage*>();
  ASSERT_NE(channel, nullptr);
  platform::ScrollView* scroll = channel->scrollView();
  ASSERT_TRUE(spinUntil([&] {
    scroll->layoutNow();
    return scroll->maxScrollExtent() > 400;
  }));
  QWidget* pill = home->homeTabBar()->searchPill();
  struct Step {
    double offset;
    double fraction;
    bool atTop;
    int headerHeight;
  };
  // Down by half the search bar's part, past it, then back up: the header floats back
  // before the channel reaches its top.
  const Step steps[] = {{0, 0, true, 98},       {25, 0.5, false, 73}, {200, 1, false, 48},
                        {150, 0.96, false, 50}, {102, 0, false, 98},  {0, 0, true, 98}};
  const auto scrollThrough = [&](platform::ScrollView* scroll, const char* channelKind, QWidget* segments = nullptr) {
    for (const Step& s : steps) {
      scroll->jumpTo(s.offset);
      if (segments) {
        // No band under the tab bar: the rank's segments stand right under the header, wherever it is.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(segments->mapTo(window.get(), QPoint()).y(), s.headerHeight + 3) << channelKind << " " << s.offset;
      }
      EXPECT_NEAR(home->collapseFraction(), s.fraction, 1e-9) << channelKind << " " << s.offset;
      EXPECT_EQ(home->atTop(), s.atTop) << channelKind << " " << s.offset;
      EXPECT_EQ(home->header()->height(), s.headerHeight) << channelKind << " " << s.offset;
      EXPECT_EQ(home->homeTabBar()->geometry().bottom(), s.headerHeight - 1) << "the tab bar ends the header";
      EXPECT_EQ(pill->isVisible(), s.fraction > 0) << channelKind << " " << s.offset;
      if (s.fraction > 0) {
        EXPECT_EQ(pill->y(), std::lround(HomeTabBar::getTop(s.fraction)));
      }
      // The search bar scrolls away with the header.
      EXPECT_EQ(home->searchBar()->geometry().bottom(), s.headerHeight - home_style::kSearchBarBottom - 1);
    }
  };
  scrollThrough(scroll, "general");
  if (HasFailure()) return;
  // Another channel brings its own place: the rank channel at its top, then back to the scrolled one.
  scroll->jumpTo(300);
  ASSERT_EQ(home->collapseFraction(), 1);
  testing_support::saveShot(window.get(), QStringLiteral("home_collapsed"));
  const int rankAt = int(channels.size()) - 1;  // the rank channel comes last
  home->tabBar()->setCurrentIndex(rankAt);
  EXPECT_EQ(home->collapseFraction(), 0);
  EXPECT_TRUE(home->atTop());
  home->tabBar()->setCurrentIndex(2);
  EXPECT_EQ(home->collapseFraction(), 1);
  EXPECT_FALSE(home->atTop());

  // The rank channel's grids move the header the same way.
  scroll->jumpTo(0);
  home->tabBar()->setCurrentIndex(rankAt);
  ASSERT_TRUE(settled(home->tabView()->pageView()));
  auto* rank = home->currentChannel()->findChild<PlusRankPage*>();
  ASSERT_NE(rank, nullptr);
  auto* grid = qobject_cast<PlusPageWidget*>(rank->currentGrid());
  ASSERT_NE(grid, nullptr);
  platform::ScrollView* gridScroll = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    gridScroll = grid->list()->scrollView();
    if (!gridScroll) return false;
    gridScroll->layoutNow();
    return gridScroll->maxScrollExtent() > 400;
  }));
  scrollThrough(gridScroll, "rank", rank->segmentRow());
}

// A sticky section header scrolled past its place stays right under the home header:
// at the collapsed tab bar, and lower again while the header floats back out.
TEST_F(HomePageTest, AStickySectionHeaderPinsRightUnderTheHomeHeader) {
  const QList<VwChannelVO> channels = sampleChannels();
  PlusHomeController controller;
  auto* home = show<PlusHomePage>([&] { return new PlusHomePage(controller, channels); });
  ASSERT_NE(home, nullptr);
  home->tabBar()->setCurrentIndex(1);  // 漫画: a banner, then the sticky "漫画热门"
  ASSERT_TRUE(settled(home->tabView()->pageView()));
  auto* channel = home->currentChannel()->findChild<PlusPage*>();
  ASSERT_NE(channel, nullptr);
  platform::ScrollView* scroll = channel->scrollView();
  QWidget* sticky = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    scroll->layoutNow();
    for (QLabel* l : channel->findChildren<QLabel*>(QStringLiteral("SectionTitle")))
      if (l->text() == QStringLiteral("漫画热门")) sticky = l->parentWidget();
    return sticky && scroll->maxScrollExtent() > 700;
  }));
  const int natural = sticky->mapTo(home, QPoint(0, 0)).y();
  struct Step {
    double offset;
    int headerHeight;  // the home header's bottom, where the section header must begin
  };
  // Far down (collapsed), back up till the floating header is partly and wholly out, down again.
  const Step steps[] = {{600, 48}, {540, 60}, {502, 98}, {600, 48}};
  for (const Step& s : steps) {
    scroll->jumpTo(s.offset);
    scroll->layoutNow();
    ASSERT_EQ(home->header()->height(), s.headerHeight) << s.offset;
    EXPECT_TRUE(sticky->isVisible()) << s.offset;
    EXPECT_EQ(sticky->mapTo(home, QPoint(0, 0)).y(), s.headerHeight) << s.offset;
  }
  // Back at the top it lies at its own place again.
  scroll->jumpTo(0);
  scroll->layoutNow();
  EXPECT_EQ(sticky->mapTo(home, QPoint(0, 0)).y(), natural);
}

int channelNamed(const QList<VwChannelVO>& channels, const QString& name) {
  for (int i = 0; i < channels.size(); ++i)
    if (channels[i].channelName == name) return i;
  return -1;
}

// 专题: a sticky first subject, then ordinary ones. Its header pins while its own
// cards scroll beneath it; the next section's header pushes it, and it goes off
// with its section instead of staying over the others.
TEST_F(HomePageTest, AStickySectionHeaderIsPinnedOnlyWhileItsOwnSectionScrolls) {
  const QList<VwChannelVO> channels = sampleChannels();
  const int topics = channelNamed(channels, QStringLiteral("专题"));
  ASSERT_GE(topics, 0);
  PlusHomeController controller;
  auto* home = show<PlusHomePage>([&] { return new PlusHomePage(controller, channels); });
  ASSERT_NE(home, nullptr);
  home->tabBar()->setCurrentIndex(topics);
  ASSERT_TRUE(settled(home->tabView()->pageView()));
  auto* channel = home->currentChannel()->findChild<PlusPage*>();
  ASSERT_NE(channel, nullptr);
  platform::ScrollView* scroll = channel->scrollView();
  const auto headerTitled = [&](const QString& title) -> QWidget* {
    for (QLabel* l : channel->findChildren<QLabel*>(QStringLiteral("SectionTitle")))
      if (l->text() == title) return l->parentWidget();
    return nullptr;
  };
  QWidget* sticky = nullptr;
  QWidget* next = nullptr;
  // The next sections come as the end of the list comes near.
  ASSERT_TRUE(spinUntil([&] {
    scroll->layoutNow();
    sticky = headerTitled(QStringLiteral("人气精选"));
    next = headerTitled(QStringLiteral("长标题与长条"));
    if (sticky && next && scroll->maxScrollExtent() > 900) return true;
    scroll->jumpTo(scroll->maxScrollExtent());
    return false;
  }));
  auto* stickyTitle = sticky->findChild<QLabel*>(QStringLiteral("SectionTitle"));
  scroll->jumpTo(0);
  scroll->layoutNow();
  const auto topOf = [&](QWidget* w) { return w->mapTo(home, QPoint(0, 0)).y(); };
  const int extent = sticky->height();
  // Where it lies in the list at the top; the list moves under the header by the offset.
  const int natural = topOf(sticky);
  int pinned = 0, pushed = 0;
  for (int offset = 0; offset <= scroll->maxScrollExtent(); offset += 9) {
    scroll->jumpTo(offset);
    scroll->layoutNow();
    const int header = home->header()->height();
    const int inList = natural - offset;
    // Pinned at the header once scrolled past it; its section's end, where the next
    // header begins, pushes it up (the next header is below the screen till it shows).
    int expected = std::max(inList, header);
    if (next->isVisible()) {
      ASSERT_GT(topOf(next), inList) << offset;
      expected = std::min(expected, topOf(next) - extent);
      if (topOf(next) + next->height() <= header) break;  // both gone under the header
    }
    if (!sticky->isVisible()) {
      EXPECT_LE(expected + extent, header) << "hidden while its section is still under the header, at " << offset;
      continue;
    }
    ASSERT_EQ(topOf(sticky), expected) << "at " << offset << " (next header at " << topOf(next) << ")";
    EXPECT_EQ(stickyTitle->text(), QStringLiteral("人气精选"));
    pinned += expected == header && inList < header;
    pushed += expected < header;
  }
  EXPECT_GT(pinned, 0) << "never pinned";
  EXPECT_GT(pushed, 0) << "never pushed";
}

// 精选: full-width slides and no banner type. Behind its header the block of the
// current slide's dominant colour shows, once the colour is known.
TEST_F(HomePageTest, AChannelOfFullWidthSlidesDrawsTheSlidesColourBehindItsHeader) {
  // The colour comes after the block is placed, as on a first start.
  AppbarImageColorBgHeaderPage::cacheColor().clear();
  const QList<VwChannelVO> channels = sampleChannels();
  const int picks = channelNamed(channels, QStringLiteral("精选"));
  ASSERT_GE(picks, 0);
  ASSERT_FALSE(channels[picks].bannerType.has_value());
  PlusHomeController controller;
  auto* home = show<PlusHomePage>([&] { return new PlusHomePage(controller, channels); });
  ASSERT_NE(home, nullptr);
  home->tabBar()->setCurrentIndex(picks);
  ASSERT_TRUE(settled(home->tabView()->pageView()));
  auto* backgrounds = home->findChild<AppBarBgWiew*>();
  ASSERT_NE(backgrounds, nullptr);
  auto* block = qobject_cast<AppbarImageColorBgHeaderPage*>(backgrounds->backgrounds().value(picks));
  ASSERT_NE(block, nullptr);
  ASSERT_TRUE(spinUntil([&] {
    return block->shownColor().alpha() > 0 && block->height() == AppbarImageColorBgHeaderPage::kHeightBelowInset;
  })) << "block "
      << block->width() << " x " << block->height();
  ASSERT_TRUE(spinUntil([] { return NetworkImageLoader::instance().isIdle(); }));
  EXPECT_EQ(block->mapTo(home, QPoint(0, 0)), QPoint(0, 0));
  EXPECT_EQ(block->width(), home->width());
  testing_support::saveShot(window.get(), QStringLiteral("home_picks"));
  // The colour at 80 % over what lies beneath, at the edge of the header where nothing else is drawn.
  const QPoint spot(1, 4);
  const QColor seen = home->grab().toImage().pixelColor(spot);
  block->hide();
  const QColor ground = home->grab().toImage().pixelColor(spot);
  block->show();
  const QColor c = block->shownColor();
  const double a = AppbarImageColorBgHeaderPage::kOpacity;
  const auto over = [a](int top, int below) { return int(std::lround(top * a + below * (1 - a))); };
  const QColor expected(over(c.red(), ground.red()), over(c.green(), ground.green()), over(c.blue(), ground.blue()));
  EXPECT_LE(std::abs(seen.red() - expected.red()) + std::abs(seen.green() - expected.green()) +
                std::abs(seen.blue() - expected.blue()),
            12)
      << seen.name().toStdString() << " for " << expected.name().toStdString();
}

TEST(CarouselMath, SlidesWrapRoundTheCentreEndlessly) {
  struct Case {
    int index;
    double position;
    int count;
    double offset;
  };
  const Case cases[] = {
      {0, 0, 3, 0},        {1, 0, 3, 1},      {2, 0, 3, -1},  // the last slide waits left of the first
      {0, 2.5, 3, 0.5},    {2, 2.5, 3, -0.5}, {0, 3, 3, 0},   // after three turns the first is back in the centre
      {1, 7.25, 3, -0.25}, {0, 0.5, 2, -0.5}, {1, 0.5, 2, 0.5}, {0, -1, 3, 1},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(CarouselMath::offsetOf(c.index, c.position, c.count), c.offset, 1e-9)
        << c.index << " at " << c.position << " of " << c.count;
  }
  for (auto [position, page] : {std::pair{0.0, 0}, {0.49, 0}, {0.51, 1}, {3.0, 0}, {4.6, 2}, {-1.0, 2}})
    EXPECT_EQ(CarouselMath::pageAt(position, 3), page) << position;
  EXPECT_DOUBLE_EQ(CarouselMath::scaleFor(0), 1.0);
  EXPECT_DOUBLE_EQ(CarouselMath::scaleFor(-1), 0.7);
  EXPECT_DOUBLE_EQ(CarouselMath::scaleFor(2), 0.7);
}

TEST_F(HomePageTest, TheBannerTurnsEveryFourSecondsOnTheClockWithTheCentreSlideEnlargedAndTheHeaderFollowing) {
  const QList<VwChannelVO> channels = sampleChannels();
  ASSERT_GE(channels.size(), 2);
  BannerBuilder banner(channels[0]);  // 推荐: three cover-shaped slides
  ASSERT_EQ(banner.kind(), BannerBuilder::Kind::fraction);
  ASSERT_EQ(banner.items().size(), 3);
  QWidget host;
  host.resize(375, 812);
  auto* carousel = new BannerCarousel(&banner, host.size(), &host);
  carousel->setGeometry(0, 0, 375, carousel->height());
  banner.resetLimit();
  // A hidden carousel stands still.
  platform::Clock::setScale(100);
  QSignalSpy turns(carousel, &BannerCarousel::pageChanged);
  QTest::qWait(0);
  host.show();
  const QSize slide = carousel->slideSize();
  EXPECT_EQ(slide, QSize(225, 307)) << "11 : 15 from 60 % of the width";
  EXPECT_DOUBLE_EQ(carousel->itemWidth(), 225);
  const auto centreAndNeighbours = [&](int page) {
    const QRect centre = carousel->slide(page)->geometry();
    EXPECT_EQ(centre.size(), slide) << page;
    EXPECT_EQ(centre.center().x(), 187) << page;
    for (int other : {(page + 1) % 3, (page + 2) % 3}) {
      const QRect side = carousel->slide(other)->geometry();
      EXPECT_NEAR(side.width(), 225 * 0.7, 1) << other;
      EXPECT_NEAR(side.height(), 307 * 0.7, 1) << other;
      EXPECT_TRUE(carousel->slide(other)->isVisibleTo(carousel)) << "the neighbours show at the sides";
      EXPECT_EQ(side.center().x() < 187, other == (page + 2) % 3) << other;
    }
  };
  centreAndNeighbours(0);
  // Three turns: on the clock, one slide each, forwards round the end back to the first.
  for (int turn = 1; turn <= 3; ++turn) {
    ASSERT_TRUE(spinUntil([&] { return turns.size() >= turn; })) << turn;
    const int page = turn % 3;
    EXPECT_EQ(turns.last().at(0).toInt(), page);
    EXPECT_EQ(banner.currentImage()->value(), std::optional(banner.items()[page].imageProvider))
        << "the header follows slide " << page;
    ASSERT_TRUE(spinUntil([&] { return carousel->position() == turn; }));
    centreAndNeighbours(page);
  }
  // Each slide's picture is decoded for the centre slide's box, not at the file's size.
  const QSize pixels = NetworkImageLoader::pixelsFor(QSizeF(slide), carousel->devicePixelRatioF());
  for (const Movies& movie : banner.items()) {
    ASSERT_TRUE(spinUntil([&] { return NetworkImageLoader::instance().cached(movie.picUrl, pixels).has_value(); }));
    EXPECT_LT(NetworkImageLoader::instance().cached(movie.picUrl, pixels)->width(), 750) << "decoded at its own size";
    EXPECT_FALSE(NetworkImageLoader::instance().cached(movie.picUrl));
  }
  // The slide reset: back to the first slide at once.
  host.hide();
  carousel->jumpToPage(0);
  EXPECT_EQ(carousel->position(), 0);
  centreAndNeighbours(0);
}

TEST_F(HomePageTest, AFurtherPageAndTheNextSubjectAddRowsAndKeepTheCardsAlreadyShown) {
  Channel c({subject("A", -1), subject("B", -1)});
  c.pages = [](const QString& title, qint64 page) { return title == QStringLiteral("A") && page > 2 ? 0 : 20; };
  QWidget host;
  host.resize(375, 812);
  auto* page = new PlusPage(c.builder.get(), &host);
  page->setGeometry(host.rect());
  host.show();
  ASSERT_TRUE(spinUntil([&] { return page->findChildren<OpenContainerWrapper*>().size() >= 4; }));
  const auto shownCards = [&] {
    QList<QPointer<OpenContainerWrapper>> cards;
    for (auto* card : page->findChildren<OpenContainerWrapper*>()) cards << card;
    return cards;
  };
  const QList<QPointer<OpenContainerWrapper>> first = shownCards();
  const auto allKept = [&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    page->scrollView()->layoutNow();
    return std::all_of(first.begin(), first.end(), [](const auto& card) { return !card.isNull(); });
  };
  struct Step {
    const char* what;
    int cardsOfA, cardsOfB;
  };
  // Page 2 of A; A's empty page 3 (A finished, its tag stays); B's first page (a new section below).
  const Step steps[] = {{"a further page", 40, 0}, {"the end of A", 40, 0}, {"B's first page", 40, 20}};
  for (const Step& step : steps) {
    await(c.builder->skipNext(RefreshType::append));
    EXPECT_TRUE(allKept()) << step.what << ": the cards shown before were made again";
    EXPECT_EQ(Channel::cardCount(c.at(0)), step.cardsOfA) << step.what;
    EXPECT_EQ(Channel::cardCount(c.at(1)), step.cardsOfB) << step.what;
  }
  // The new rows are there to scroll to: the end of B shows its tag.
  platform::ScrollView* scroll = page->scrollView();
  EXPECT_GT(scroll->maxScrollExtent(), 20 * 260) << "two subjects of 40 and 20 cards, two a row";
  scroll->jumpTo(scroll->maxScrollExtent());
  scroll->layoutNow();
  EXPECT_GT(page->findChildren<OpenContainerWrapper*>().size(), 2);
  // A pull-down starts again from A's first page, with fresh cards.
  await(c.builder->loadList());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  EXPECT_GE(Channel::cardCount(c.at(0)), 20);
  EXPECT_TRUE(c.at(1).entitys->isEmpty()) << "the pull-down begins with the first subject again";
  EXPECT_TRUE(spinUntil([&] {
    page->scrollView()->layoutNow();
    return !page->findChildren<OpenContainerWrapper*>().isEmpty();
  }));
  // A page that outlives its channel's builder lets its cards and load tags go.
  c.builder.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  page->scrollView()->layoutNow();
  QCoreApplication::processEvents();
  EXPECT_TRUE(page->findChildren<OpenContainerWrapper*>().isEmpty());
}

// Pulls `page` down by `distance` from 150 below its top, the way a finger would.
void pullDown(QWidget* window, QWidget* page, int distance, quint64& clock) {
  const QPoint top = page->mapTo(window, QPoint(page->width() / 2, 150));
  testing_support::drag(window, top, top + QPoint(0, distance), 20, 30, clock);
  clock += 1000;
}

TEST_F(HomePageTest, AGeneralChannelPulledDownLoadsAfreshFromItsFirstSubject) {
  Channel c({subject("A", -1), subject("B", -1)});
  c.pages = [](const QString& title, qint64 page) { return title == QStringLiteral("A") && page > 1 ? 0 : 20; };
  auto* page = show<PlusPage>([&] { return new PlusPage(c.builder.get()); });
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(spinUntil([&] { return !page->findChildren<OpenContainerWrapper*>().isEmpty(); }));
  auto* indicator = page->findChild<RefreshIndicator*>();
  ASSERT_NE(indicator, nullptr);
  quint64 clock = 1000;
  for (auto [distance, pulls] : {std::pair{30, 0}, {400, 1}}) {
    c.asked.clear();
    pullDown(window.get(), page, distance, clock);
    ASSERT_TRUE(spinUntil([&] { return !indicator->isRefreshing() && indicator->pulled() == 0; })) << distance;
    QCoreApplication::processEvents();
    const bool fromTheStart = !c.asked.empty() && c.asked.front() == std::pair(QStringLiteral("A"), qint64(1));
    EXPECT_EQ(fromTheStart, pulls == 1) << distance;
  }
}

TEST_F(HomePageTest, AHomeTabWithoutChannelsPullsDownToAskTheShellAgain) {
  // Only a channel of a kind the home tab does not show.
  const QList<VwChannelVO> channels{VwChannelVO{.channelName = QStringLiteral("x"), .channelType = 3}};
  PlusHomeController controller;
  int asked = 0;
  auto* home = show<PlusHomePage>([&] { return new PlusHomePage(controller, channels, [&] { ++asked; }); });
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->tabBar()->count(), 0);
  QWidget* empty = home->emptyPage();
  ASSERT_NE(empty, nullptr);
  ASSERT_TRUE(empty->isVisible());
  auto* indicator = qobject_cast<RefreshIndicator*>(empty);
  ASSERT_NE(indicator, nullptr);
  quint64 clock = 1000;
  struct Pull {
    int distance;
    int asks;
  };
  // A short pull is let go; a long one asks once and ends at once.
  for (const Pull& pull : {Pull{30, 0}, Pull{400, 1}}) {
    pullDown(window.get(), empty, pull.distance, clock);
    EXPECT_TRUE(spinUntil([&] { return !indicator->isRefreshing() && indicator->pulled() == 0; }));
    EXPECT_EQ(asked, pull.asks) << pull.distance;
  }
}

}  // namespace
