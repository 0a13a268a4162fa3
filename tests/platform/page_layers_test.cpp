/*
 * Checks that a page's children stay stacked by their layer, however and whenever they are made,
 * raised, deleted or moved away. Each test makes named children, gives some of them a layer with
 * place(), and compares the names from stacking(), bottom first, with the expected order. One test
 * asks Qt itself which child lies under a point.
 */
#include "platform/page_layers.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QStackedLayout>
#include <QTest>
#include <QWidget>

namespace {

using platform::PageLayer;
using platform::PageLayers;

QStringList stackedNames(const QList<QWidget*>& widgets) {
  QStringList names;
  for (QWidget* w : widgets) names << w->objectName();
  return names;
}

// Assigns no layer, so a child that is not passed to place() counts as content. Each child covers
// the whole page, which makes the stacking order alone decide which visible one is hit at a point.
QWidget* layeredChild(QWidget* page, const QString& name) {
  auto* w = new QLabel(name, page);
  w->setObjectName(name);
  w->setGeometry(page->rect());
  return w;
}

class PageLayersTest : public ::testing::Test {
 protected:
  void SetUp() override { page.resize(375, 812); }
  // The cast is needed because this method is const while of() takes a mutable widget.
  QStringList order() const { return stackedNames(PageLayers::of(const_cast<QWidget*>(&page))->stacking()); }
  QWidget page;
};

TEST_F(PageLayersTest, ChildrenStackByLayerWhateverTheOrderTheyAreMadeIn) {
  PageLayers::place(layeredChild(&page, "sheet"), PageLayer::sheet);
  PageLayers::place(layeredChild(&page, "panel"), PageLayer::panel);
  // Made third, yet expected second from the bottom: only the unplaced list lies lower.
  PageLayers::place(layeredChild(&page, "bar"), PageLayer::chrome);
  layeredChild(&page, "list");
  PageLayers::place(layeredChild(&page, "toolbar"), PageLayer::selection);
  EXPECT_EQ(order(), (QStringList{"list", "bar", "panel", "sheet", "toolbar"}));
}

TEST_F(PageLayersTest, AChildAddedLaterLandsInItsLayerNotOnTop) {
  PageLayers::place(layeredChild(&page, "bar"), PageLayer::chrome);
  PageLayers::place(layeredChild(&page, "sheet"), PageLayer::sheet);
  // A face made on demand is content: under the bar and the sheet at once.
  layeredChild(&page, "face");
  EXPECT_EQ(order(), (QStringList{"face", "bar", "sheet"}));
  // A second sheet made later lies over the first.
  PageLayers::place(layeredChild(&page, "second sheet"), PageLayer::sheet);
  EXPECT_EQ(order(), (QStringList{"face", "bar", "sheet", "second sheet"}));
}

TEST_F(PageLayersTest, PlacingAgainMovesToTheTopOfTheLayerAndAResizeChangesNothing) {
  QWidget* a = layeredChild(&page, "a");
  QWidget* b = layeredChild(&page, "b");
  PageLayers::place(a, PageLayer::sheet);
  PageLayers::place(b, PageLayer::sheet);
  // Placed last but expected first, because the layer outranks the order of the calls.
  PageLayers::place(layeredChild(&page, "bar"), PageLayer::chrome);
  EXPECT_EQ(order(), (QStringList{"bar", "a", "b"}));
  // The same layer again still counts as a move: a, b becomes b, a.
  PageLayers::place(a, PageLayer::sheet);
  EXPECT_EQ(order(), (QStringList{"bar", "b", "a"}));
  page.resize(500, 900);
  a->resize(10, 10);
  EXPECT_EQ(order(), (QStringList{"bar", "b", "a"}));
  // Moving to a lower layer.
  PageLayers::place(a, PageLayer::content);
  EXPECT_EQ(order(), (QStringList{"a", "bar", "b"}));
}

TEST_F(PageLayersTest, TheWidgetUnderAPointIsTheOneOfTheTopLayer) {
  QWidget* sheet = layeredChild(&page, "sheet");
  PageLayers::place(sheet, PageLayer::sheet);
  QWidget* bar = layeredChild(&page, "bar");
  PageLayers::place(bar, PageLayer::chrome);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  // The bar was made after the sheet and would cover it by Qt's own order, so this tests the real
  // widget stack and not just the reported list.
  EXPECT_EQ(page.childAt(QPoint(10, 10)), sheet);
  sheet->hide();
  EXPECT_EQ(page.childAt(QPoint(10, 10)), bar);
}

// A stacked layout raises the page it shows: the page stays under what lies over
// the pages, in a layer above them.
TEST_F(PageLayersTest, APageRaisedByItsStackedLayoutStaysInItsLayer) {
  auto* pages = new QStackedLayout(&page);
  QWidget* first = layeredChild(&page, "first");
  pages->addWidget(first);
  PageLayers::place(layeredChild(&page, "transform"), PageLayer::sheet);
  QWidget* second = layeredChild(&page, "second");
  pages->addWidget(second);
  layeredChild(&page, "list");
  // The raise takes second to the top of the content layer, past list, but not past transform.
  // Raising first afterwards gives list, second, first, and the page the layout hides is still
  // listed.
  pages->setCurrentWidget(second);
  EXPECT_EQ(order(), (QStringList{"first", "list", "second", "transform"}));
  pages->setCurrentWidget(first);
  EXPECT_EQ(order(), (QStringList{"list", "second", "first", "transform"}));
}

TEST_F(PageLayersTest, GoneAndMovedChildrenAreForgotten) {
  QWidget* sheet = layeredChild(&page, "sheet");
  PageLayers::place(sheet, PageLayer::sheet);
  PageLayers::place(layeredChild(&page, "bar"), PageLayer::chrome);
  delete sheet;
  QWidget other;
  QWidget* moved = layeredChild(&page, "moved");
  PageLayers::place(moved, PageLayer::selection);
  // Leaving the page drops the child from the stacking and also its selection layer, so layerOf()
  // below gives content, as for a child that was not placed.
  moved->setParent(&other);
  layeredChild(&page, "list");
  EXPECT_EQ(order(), (QStringList{"list", "bar"}));
  EXPECT_EQ(PageLayers::of(&page)->layerOf(moved), PageLayer::content);
}

}  // namespace
