#include "common/widgets/application_bottom_bar_page.h"

#include <gtest/gtest.h>

#include "common/routers/app_pages.h"
#include "common/widgets/corner_mark_widget.h"
#include "common/widgets/material_icon.h"
#include "platform/animation_controller.h"
#include "platform/clock.h"
#include "platform/navigator.h"
#include "platform/page_view.h"
#include "platform/services.h"
#include "support/async.h"
#include "support/warning_catcher.h"

#include <QLabel>
#include <QPainter>
#include <QTest>

namespace {

using platform::Navigator;
using platform::ObservableInt;
using testing_support::spinUntil;
using TapAction = ApplicationBottomNavigation::TapAction;

TEST(BottomBarMetrics, ItemsShareTheRowAndTheBarGrowsWithTheInset) {
  const struct {
    double width;
    int count;
    double item;
  } widths[] = {{375, 4, 89.75}, {375, 3, 359.0 / 3}, {375, 1, 359}, {414, 2, 199}, {10, 2, 0}, {375, 0, 0}};
  for (const auto& c : widths) {
    EXPECT_DOUBLE_EQ(ApplicationBottomNavigation::itemWidth(c.width, c.count), c.item) << c.width << " / " << c.count;
  }
  const std::pair<int, int> heights[] = {{0, 56}, {3, 56}, {6, 56}, {7, 57}, {34, 84}};
  for (const auto& [inset, height] : heights) {
    EXPECT_EQ(ApplicationBottomNavigation::heightFor(inset), height) << "inset " << inset;
  }
}

TEST(BottomBarMetrics, ATapSelectsOpensTheSignInPageOrDoesNothing) {
  const struct {
    int index, selected;
    bool needLogin, signedIn;
    TapAction action;
  } cases[] = {
      {0, 0, false, false, TapAction::none},   {2, 2, true, false, TapAction::none},
      {1, 0, false, false, TapAction::select}, {1, 0, true, true, TapAction::select},
      {1, 0, true, false, TapAction::signIn},  {0, 3, false, true, TapAction::select},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ApplicationBottomNavigation::tapAction(c.index, c.selected, c.needLogin, c.signedIn), c.action)
        << c.index << " " << c.selected << " " << c.needLogin << " " << c.signedIn;
  }
}

// Dark pixels of an icon drawn 48 px large.
int inkOf(const QString& name) {
  QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  MaterialIcon::paint(painter, QRectF(0, 0, 48, 48), name, Qt::black, 48);
  painter.end();
  int ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ink += qAlpha(image.pixel(x, y)) > 128;
  return ink;
}

// The tabs' icons: unselected an outline, selected the filled shape. The font
// has no outlined home or archive; those come from our assets.
TEST(BottomBarIcons, UnselectedIconsAreOutlinesOfTheSelectedOnes) {
  const struct {
    const char* icon;
    const char* activeIcon;
    bool fromAssets;
  } cases[] = {{"home_outlined", "home", true},
               {"archive_outlined", "archive", true},
               {"favorite_border", "favorite", false},
               {"person_outline", "person", false}};
  for (const auto& c : cases) {
    const QString icon = QString::fromLatin1(c.icon);
    EXPECT_EQ(MaterialIcon::hasAsset(icon), c.fromAssets) << c.icon;
    const int outline = inkOf(icon);
    const int filled = inkOf(QString::fromLatin1(c.activeIcon));
    EXPECT_GT(outline, 48) << c.icon;
    EXPECT_LT(outline, filled * 9 / 10) << c.icon << " against " << c.activeIcon << ": " << outline << " / " << filled;
  }
}

TEST(CornerMark, CountsFromAHundredOnReadNinetyNinePlus) {
  const std::pair<int, const char*> cases[] = {{0, "0"}, {1, "1"}, {9, "9"}, {99, "99"}, {100, "99+"}, {120, "99+"}};
  for (const auto& [count, text] : cases) EXPECT_EQ(CornerMarkWidget::text(count), QString::fromUtf8(text)) << count;
}

// The main screen of four tabs in a window of the design size, under the root navigator.
class BottomBarPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = new QWidget;
    window->resize(375, 812);
    navigator = new Navigator(window);
    navigator->resize(window->size());
    navigator->setRoutes(AppPages::routes());
    Navigator::setRoot(navigator);
    navigator->push({AppRoutes::application.toString(),
                     [this](const platform::Route&) -> QWidget* {
                       QList<QWidget*> pages;
                       for (const char* name : {"home", "local", "shelf", "mine"}) {
                         pages << new QLabel(QString::fromUtf8(name));
                         pages.back()->setObjectName(QString::fromUtf8(name));
                       }
                       page = new ApplicationBottomBarPage(items(), &currentTab, pages, [this] { return signedIn; });
                       return page;
                     },
                     nullptr});
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    delete window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::Services::reset();
  }

  QList<ApplicationBottomNavigationItem> items() {
    return {
        {"home_outlined", "home", "首页", false, nullptr},
        {"archive_outlined", "archive", "本地", false, nullptr},
        {"favorite_border", "favorite", "书架", true, nullptr},
        {"person_outline", "person", "我的", false, &unread},
    };
  }
  ApplicationBottomNavigation* bar() const { return page->navigation(); }
  int selected() const { return page->selectedIndex().value(); }
  QString shownPage() const {
    for (int i = 0; i < 4; ++i) {
      QWidget* p = page->page(i);
      if (p && p->isVisibleTo(window) && p->mapTo(window, QPoint(0, 0)).x() == 0) return p->objectName();
    }
    return {};
  }
  void clickItem(int index) {
    QAbstractButton* item = bar()->itemButton(index);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      item->mapTo(window, item->rect().center()));
    QCoreApplication::processEvents();
  }

  QWidget* window = nullptr;
  Navigator* navigator = nullptr;
  ObservableInt currentTab{0};  // the owner's, as the shell's controller keeps it
  ApplicationBottomBarPage* page = nullptr;
  ObservableInt unread{0};
  bool signedIn = false;
};

TEST_F(BottomBarPageTest, RendersAtTheDesignSizeWithTheRowSharedEvenly) {
  testing_support::WarningCatcher warnings;
  const QImage shot = window->grab().toImage();
  EXPECT_EQ(shot.size(), QSize(375, 812) * window->devicePixelRatio());
  EXPECT_EQ(bar()->height(), 56);
  EXPECT_EQ(bar()->mapTo(window, QPoint(0, 0)).y(), 812 - 56) << "the bar sits at the bottom of the screen";
  int left = ApplicationBottomNavigation::kSideMargin;
  for (int i = 0; i < 4; ++i) {
    const QRect item = bar()->itemButton(i)->geometry();
    EXPECT_EQ(item.left(), left) << i;
    EXPECT_NEAR(item.width(), 89.75, 1.0) << i;
    EXPECT_EQ(item.top(), 6);
    EXPECT_EQ(item.height(), 44);
    left = item.right() + 1;
  }
  EXPECT_EQ(left, 375 - ApplicationBottomNavigation::kSideMargin) << "the items fill the row exactly";
  bar()->setBottomInset(34);
  QCoreApplication::processEvents();
  EXPECT_EQ(bar()->height(), 84);
  EXPECT_EQ(bar()->itemButton(0)->height(), 44) << "the inset goes under the items, not into them";
  EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.text().toStdString();
}

// The rows of red title ink (the selected item's) in `image`: its top and bottom.
std::pair<int, int> redInkRows(const QImage& image) {
  int top = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() - c.green() > 60) {
        if (top < 0) top = y;
        bottom = y;
      }
    }
  return {top, bottom};
}

// A Chinese title is drawn by the taller CJK face: its box keeps the whole line, so the
// title's foot is not cut off ("首页" read as "首市").
TEST_F(BottomBarPageTest, TheSelectedTitleIsDrawnWhole) {
  QAbstractButton* item = bar()->itemButton(0);
  QImage shown(item->size(), QImage::Format_ARGB32_Premultiplied);
  shown.fill(Qt::white);
  item->render(&shown, QPoint(), QRegion(), QWidget::RenderFlags());
  QImage unclipped(QSize(item->width(), 80), QImage::Format_ARGB32_Premultiplied);
  unclipped.fill(Qt::white);
  {
    QPainter painter(&unclipped);
    QFont font;
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0xF4, 0x43, 0x36));
    painter.drawText(QRect(0, 10, item->width(), 60), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("首页"));
  }
  const auto [shownTop, shownBottom] = redInkRows(shown);
  const auto [wholeTop, wholeBottom] = redInkRows(unclipped);
  ASSERT_GE(shownTop, 0) << "the title is drawn";
  ASSERT_GE(wholeTop, 0);
  EXPECT_EQ(shownBottom - shownTop, wholeBottom - wholeTop) << "the title's foot is cut";
  EXPECT_LT(shownBottom, item->height()) << "inside the item";
}

TEST_F(BottomBarPageTest, TheBadgeFollowsItsCountAndSitsRightOfTheItemCentre) {
  auto* badge = bar()->itemButton(3)->findChild<CornerMarkWidget*>();
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(bar()->itemButton(0)->findChild<CornerMarkWidget*>(), nullptr) << "tabs without a count carry no badge";
  const std::tuple<int, bool, const char*> steps[] = {{0, false, ""},     {1, true, "1"}, {99, true, "99"},
                                                      {120, true, "99+"}, {0, false, ""}, {5, true, "5"}};
  for (const auto& [count, shown, text] : steps) {
    unread.set(count);
    EXPECT_EQ(badge->isVisibleTo(window), shown) << count;
    if (shown) {
      EXPECT_EQ(badge->accessibleName(), QString::fromUtf8(text)) << count;
    }
  }
  EXPECT_EQ(badge->x(), bar()->itemButton(3)->width() / 2 + 6);
  EXPECT_EQ(badge->y(), 1);
  EXPECT_GE(badge->width(), 19);
}

TEST_F(BottomBarPageTest, TapsMoveThePagesAndTheShellsJumpsMoveTheBar) {
  EXPECT_EQ(selected(), 0);
  EXPECT_EQ(shownPage(), "home");
  clickItem(1);
  EXPECT_EQ(selected(), 1);
  EXPECT_EQ(page->pageView()->page(), 1.0) << "the tap jumps without animation";
  EXPECT_EQ(shownPage(), "local");

  currentTab.set(3);  // the shell moving to a tab itself
  QCoreApplication::processEvents();
  EXPECT_EQ(selected(), 3);
  EXPECT_TRUE(static_cast<ApplicationBottomNavigationItemView*>(bar()->itemButton(3))->isSelected());
  EXPECT_FALSE(static_cast<ApplicationBottomNavigationItemView*>(bar()->itemButton(1))->isSelected());

  QWidget* home = page->page(0);
  clickItem(0);
  EXPECT_EQ(shownPage(), "home");
  EXPECT_EQ(page->page(0), home) << "a tab's page lives on while another tab shows";
}

TEST_F(BottomBarPageTest, ALoginOnlyTabOpensTheSignInPageUntilTheUserIsSignedIn) {
  clickItem(2);
  ASSERT_NE(navigator->current(), nullptr);
  EXPECT_EQ(navigator->current()->name(), AppRoutes::signIn);
  navigator->pop();
  QCoreApplication::processEvents();
  EXPECT_EQ(selected(), 0) << "the bar keeps its item";
  EXPECT_EQ(shownPage(), "home");

  signedIn = true;
  clickItem(2);
  EXPECT_EQ(navigator->current()->name(), AppRoutes::application);
  EXPECT_EQ(selected(), 2);
  EXPECT_EQ(shownPage(), "shelf");

  clickItem(2);  // the current tab again
  EXPECT_EQ(navigator->routes().size(), 1);
  EXPECT_EQ(selected(), 2);
}

TEST_F(BottomBarPageTest, TheActiveIconFadesInOverASecondAndLeavesAtOnce) {
  auto* home = static_cast<ApplicationBottomNavigationItemView*>(bar()->itemButton(0));
  auto* local = static_cast<ApplicationBottomNavigationItemView*>(bar()->itemButton(1));
  platform::Clock::setScale(1);
  EXPECT_EQ(home->activeOpacity(), 1.0) << "the first look does not fade";
  // Every frame of the fade is seen as it is made, not only those a spin happens to look at.
  bool between = false;
  auto* fade = local->findChild<platform::AnimationController*>();
  ASSERT_NE(fade, nullptr);
  QObject::connect(fade, &platform::AnimationController::valueChanged, local,
                   [&] { between = between || (local->activeOpacity() > 0.0 && local->activeOpacity() < 1.0); });
  const qint64 start = platform::Clock::monotonicMs();
  bar()->tap(1);
  EXPECT_EQ(home->activeOpacity(), 0.0) << "leaving the selection switches at once";
  EXPECT_EQ(local->activeOpacity(), 0.0) << "the active icon starts unseen";
  ASSERT_TRUE(spinUntil([&] { return local->activeOpacity() == 1.0; }));
  EXPECT_TRUE(between) << "it fades, it does not switch";
  EXPECT_GE(platform::Clock::monotonicMs() - start, ApplicationBottomNavigation::kCrossFadeMs);
}

}  // namespace
