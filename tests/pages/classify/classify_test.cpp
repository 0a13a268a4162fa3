/*
 * Runs the classify page against a test service that logs requests, from three sides: pure rules,
 * the controller alone and the whole page in a window. Controller tests choose tabs and filters
 * and compare the menu titles with the logged queries. Page tests press widgets and check that the
 * controller's menu state follows. Labels, grid pages and covers arrive asynchronously, so the
 * tests await a task or spin the event loop before looking at them. The fixture opens the local
 * database before each of its tests and closes it before the account part is torn down.
 */
#include "pages/classify/classify_controller.h"
#include "pages/classify/classify_page.h"
#include "pages/classify/drop_down_menu.h"

#include "common/services/account_fixture.h"
#include "common/widgets/network_image_loader.h"
#include "platform/animation_controller.h"
#include "support/rendering.h"

#include "data/service/database/local_database.h"

#include <gmock/gmock.h>

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

namespace {

using account_testing::AccountTest;
using testing_support::await;
using testing_support::spinUntil;

// The count is chips per row times the rows the budget admits, capped by the options. At 390 wide
// a row takes 5 chips, and budgets of 40, 70 and 105 admit 1, 2 and 3 rows: 5, 10 and 15 chips. At
// 375 a row drops to 4, so 105 gives 12. A width of 77 fits no chip, and the count is then 0, not
// a minimum of one.
TEST(KeyWordRules, ChipsFillTheRowsTheirBudgetGrants) {
  struct Case {
    double width, budget;
    int options, shown;
  };
  const Case cases[] = {
      {390, 105, 40, 15}, {390, 40, 40, 5}, {390, 70, 40, 10}, {390, 40, 3, 3}, {375, 105, 40, 12}, {77, 105, 9, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyWordRules::visibleCount(c.width, c.budget, c.options), c.shown) << c.width << " " << c.budget;
  }
}

// An empty list stays empty, so a category without options gains no lone "全部". A list led by "不限"
// is left as it is, while an entry whose key is nullopt does not count as a leading one and gets
// Dict::all() put before it.
TEST(ClassifyController, AllLeadsEveryListThatDoesNotStartWithIt) {
  struct Case {
    QList<Dict> in, out;
  };
  const Dict a{QStringLiteral("1"), QStringLiteral("A")};
  const Dict noKey{std::nullopt, QStringLiteral("N")};
  const Case cases[] = {
      {{}, {}},
      {{a}, {Dict::all(), a}},
      {{Dict{QString(""), QStringLiteral("不限")}, a}, {Dict{QString(""), QStringLiteral("不限")}, a}},
      {{noKey}, {Dict::all(), noKey}},
  };
  // Taken by value: firsetAll changes the list in place and the table is const.
  for (Case c : cases) {
    ClassifyController::firsetAll(c.in);
    EXPECT_EQ(c.in, c.out);
  }
}

class ClassifyTest : public AccountTest {
 protected:
  // LocalDatabase is reached through static calls and so is shared by the tests; a file in this
  // test's own directory keeps rows from passing to the next one.
  void SetUp() override {
    AccountTest::SetUp();
    await(LocalDatabase::init(dir.filePath(QStringLiteral("my_database.db"))));
  }
  void TearDown() override {
    await(LocalDatabase::close());
    AccountTest::TearDown();
  }
  // Removed with the fixture object, after TearDown has closed the database file inside it.
  QTemporaryDir dir;

  // The query of each "portal/classPage" request, as a map.
  std::vector<std::map<std::string, std::string>> pageQueries() const {
    std::vector<std::map<std::string, std::string>> out;
    for (const auto& r : service.requestsTo("/portal/classPage")) {
      httplib::Params params;
      httplib::detail::parse_query_text(r.query, params);
      out.emplace_back(params.begin(), params.end());
    }
    return out;
  }
  // A key that was not sent reads "<absent>", so it cannot pass for a key sent without a value.
  static std::string at(const std::map<std::string, std::string>& q, const std::string& key) {
    const auto it = q.find(key);
    return it == q.end() ? "<absent>" : it->second;
  }
  // Twenty styles, so that the chip limit shows.
  void manyStyles() {
    // The filter rewrites the label reply, so it must be set before the page asks for its labels.
    service.setFilter("/portal/allLabel", [](const std::string& body) {
      auto json = nlohmann::json::parse(body);
      json["data"]["styles"] = nlohmann::json::array();
      for (int i = 1; i <= 20; ++i)
        json["data"]["styles"].push_back({{"key", std::to_string(i)}, {"value", "S" + std::to_string(i)}});
      return json.dump();
    });
  }
};

TEST_F(ClassifyTest, OpeningRequestsComicsWithThePresetStyleBeforeTheLabels) {
  struct Case {
    QVariantMap arguments;
    std::string styleNo;
    QString styleTitle;
  };
  const Case cases[] = {
      {{}, "", QStringLiteral("题材")},
      {{{"styleNo", "12"}, {"styleName", "S"}}, "12", QStringLiteral("S")},
  };
  for (const Case& c : cases) {
    // The log is shared by the cases: left uncleared, the second would find two page requests and
    // fail the size check.
    service.clearLog();
    ClassifyController controller(c.arguments);
    await(controller.loadData());
    const auto queries = pageQueries();
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(at(queries[0], "bookType"), "1");
    EXPECT_EQ(at(queries[0], "pageSize"), "10");
    EXPECT_EQ(at(queries[0], "pageNum"), "1");
    EXPECT_EQ(at(queries[0], "styleNo"), c.styleNo);
    // Filters not chosen are still sent for comics: a key left out would read "<absent>" and fail.
    for (const char* key : {"gender", "areaType", "isFinish"}) EXPECT_EQ(at(queries[0], key), "") << key;
    // A reference into the controller's own model, so the spin below sees the labels arrive in it.
    BookTypeModel& comics = controller.findSelectBookTypeModel();
    EXPECT_EQ(comics.name, QStringLiteral("漫画"));
    EXPECT_EQ(comics.menus[0].title, c.styleTitle);
    EXPECT_EQ(comics.menus[1].title, QStringLiteral("性别·地区·状态"));
    // Labels arrive: every list gets its leading "全部"; the preset stays chosen.
    ASSERT_TRUE(spinUntil([&] { return !comics.menus[1].categories[0].options.isEmpty(); }));
    EXPECT_EQ(comics.menus[1].categories[0].options.front(), Dict::all());
    EXPECT_EQ(comics.menus[0].title, c.styleTitle);
  }
}

TEST_F(ClassifyTest, FiltersShapeTitlesAndRequestsAndSurviveTabSwitches) {
  ClassifyController controller({});
  await(controller.loadData());
  const Dict area{QStringLiteral("2"), QStringLiteral("日漫")};
  // The title joins one part per category: a chosen option replaces its category's name, and the
  // other two keep theirs.
  await(controller.choose(1, ClassifyController::kArea, area));
  EXPECT_EQ(controller.findSelectBookTypeModel().menus[1].title, QStringLiteral("性别·日漫·状态"));
  EXPECT_EQ(at(pageQueries().back(), "areaType"), "2");

  // Novels: no filter keys at all.
  await(controller.selectTab(1));
  EXPECT_EQ(at(pageQueries().back(), "bookType"), "2");
  const ClassPageRequest novels = controller.pageRequest(1);
  EXPECT_FALSE(novels.styleNo || novels.gender || novels.areaType || novels.isFinish);
  // Back to comics: the area is still chosen (the page comes from the hour-long cache).
  await(controller.selectTab(0));
  // Asked of the controller and not of the log, since a page served from the cache adds no query
  // to it.
  EXPECT_EQ(controller.pageRequest(1).areaType, QStringLiteral("2"));
  EXPECT_EQ(controller.pageRequest(2).pageNum, 2);
  // "全部" again turns that part back into the category title.
  await(controller.choose(1, ClassifyController::kArea, Dict::all()));
  EXPECT_EQ(controller.findSelectBookTypeModel().menus[1].title, QStringLiteral("性别·地区·状态"));
  EXPECT_EQ(at(pageQueries().back(), "areaType"), "");
}

TEST_F(ClassifyTest, ThePanelShowsLimitedChipsAndClosesOnTheScrim) {
  manyStyles();
  QWidget window;
  window.resize(390, 812);
  auto* page = new ClassifyPage(new ClassifyController({{"styleNo", "3"}, {"styleName", "S3"}}), &window);
  page->resize(window.size());
  window.show();
  ClassifyController& controller = page->controller();
  // 21 options are the twenty styles and the leading "全部".
  ASSERT_TRUE(
      spinUntil([&] { return controller.findSelectBookTypeModel().menus[0].categories[0].options.size() == 21; }));
  DropDownMenu* menu = page->dropDownMenu();
  ASSERT_EQ(menu->headers().size(), 2);

  menu->toggle(0);
  ASSERT_NE(menu->panel(), nullptr);
  EXPECT_TRUE(controller.findSelectBookTypeModel().menus[0].isOpen);
  ASSERT_TRUE(spinUntil([&] { return !menu->animation()->isAnimating(); }));
  // findChildren also returns the chips beyond the limit, which are hidden, so only the visible
  // ones are kept for the count.
  auto chips = menu->panel()->findChildren<QPushButton*>(QStringLiteral("FilterChip"));
  chips.erase(std::remove_if(chips.begin(), chips.end(), [](QPushButton* b) { return !b->isVisible(); }), chips.end());
  ASSERT_EQ(chips.size(), 15);  // 5 a row, 3 rows
  testing_support::saveShot(&window, QStringLiteral("classify_panel"));
  EXPECT_EQ(chips[0]->text(), QStringLiteral("全部"));
  const auto chosen =
      std::count_if(chips.begin(), chips.end(), [](QPushButton* b) { return b->property("chosen").toBool(); });
  EXPECT_EQ(chosen, 1);
  EXPECT_TRUE(chips[3]->property("chosen").toBool());  // "S3", after "全部", "S1", "S2"

  // Another header replaces the panel.
  menu->toggle(1);
  // Checked at once, without spinning: the second panel is there as soon as toggle returns.
  ASSERT_NE(menu->panel(), nullptr);
  EXPECT_FALSE(controller.findSelectBookTypeModel().menus[0].isOpen);
  EXPECT_TRUE(controller.findSelectBookTypeModel().menus[1].isOpen);
  ASSERT_TRUE(spinUntil([&] { return !menu->animation()->isAnimating(); }));

  // A press on the scrim closes it.
  QTest::mousePress(menu->panel(), Qt::LeftButton, {}, QPoint(10, menu->panel()->height() - 10));
  // The press landed 10 px above the panel's lower edge, clear of the chips. Closing may take an
  // animation, so the panel's end is waited for.
  ASSERT_TRUE(spinUntil([&] { return menu->panel() == nullptr; }));
  EXPECT_FALSE(controller.findSelectBookTypeModel().menus[1].isOpen);

  // Novels hide the filter bar.
  QTest::mouseClick(page->tabLabels()[1], Qt::LeftButton);
  EXPECT_FALSE(menu->isVisible());
  EXPECT_EQ(page->tabLabels()[1]->font().pixelSize(), 20);
  EXPECT_EQ(page->tabLabels()[0]->font().pixelSize(), 18);
  ASSERT_TRUE(
      spinUntil([&] { return controller.pullRefresherOrdinaryController()->viewState() != ViewState::loading; }));
  // The covers asked for have come in.
  ASSERT_TRUE(spinUntil([] { return NetworkImageLoader::instance().isIdle(); }));
}

// A choice makes the chips again while the panel stands open: the panel keeps the
// height its chips need for its width from that moment, not from Qt's next turn.
TEST_F(ClassifyTest, ThePanelKeepsItsChipsHeightWhenAChoiceMakesThemAgain) {
  QWidget window;
  window.resize(390, 812);
  auto* page = new ClassifyPage(new ClassifyController({}), &window);
  page->resize(window.size());
  window.show();
  ClassifyController& controller = page->controller();
  ASSERT_TRUE(
      spinUntil([&] { return !controller.findSelectBookTypeModel().menus[1].categories[1].options.isEmpty(); }));
  DropDownMenu* menu = page->dropDownMenu();
  menu->toggle(1);
  ASSERT_TRUE(spinUntil([&] { return menu->panel() && !menu->animation()->isAnimating(); }));
  // Looks up the filter widget and its chips afresh on each call, because a choice makes the chips
  // again and pointers kept from before would dangle.
  const auto chipsFit = [&]() -> ::testing::AssertionResult {
    QWidget* filter = menu->filterWidget();
    if (!filter) return ::testing::AssertionFailure() << "no filter panel";
    if (filter->height() != filter->heightForWidth(filter->width()))
      return ::testing::AssertionFailure()
             << "panel " << filter->height() << " high, its chips need " << filter->heightForWidth(filter->width());
    const auto chips = filter->findChildren<QPushButton*>(QStringLiteral("FilterChip"));
    if (chips.isEmpty()) return ::testing::AssertionFailure() << "no chips";
    for (QPushButton* chip : chips) {
      if (!chip->isVisibleTo(filter) || !filter->rect().contains(chip->geometry()) ||
          chip->size() != QSize(KeyWordRules::kChipWidth, KeyWordRules::kChipHeight))
        return ::testing::AssertionFailure()
               << "chip " << chip->text().toStdString() << " at " << chip->geometry().y() << " outside its panel";
    }
    return ::testing::AssertionSuccess();
  };
  ASSERT_TRUE(chipsFit());
  QPushButton* area = nullptr;
  for (QPushButton* chip : menu->filterWidget()->findChildren<QPushButton*>(QStringLiteral("FilterChip")))
    if (chip->text() == QStringLiteral("日漫")) area = chip;
  ASSERT_NE(area, nullptr);
  // The click runs its handlers before it returns, and no event loop turn follows, so the next
  // check fails if the height waits for a posted layout. The old chip is not touched after this.
  QTest::mouseClick(area, Qt::LeftButton);
  EXPECT_TRUE(chipsFit()) << "at once";
  ASSERT_TRUE(
      spinUntil([&] { return controller.pullRefresherOrdinaryController()->viewState() != ViewState::loading; }));
  EXPECT_TRUE(chipsFit()) << "once the grid is in";
  ASSERT_TRUE(spinUntil([] { return NetworkImageLoader::instance().isIdle(); }));
}

}  // namespace
