#include "platform/page_keys.h"

#include "platform/overlay_host.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QStackedLayout>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <vector>

namespace {

using platform::BackHandler;
using platform::PageKeys;
using platform::PageLayer;

// A window of two stacked pages; the upper one, shown, has a back arrow, a sheet and a
// panel over its content, each of which a back closes while it is up.
class PageKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(375, 812);
    auto* stack = new QStackedLayout(&window);
    lower = new QWidget;
    page = new QWidget;
    stack->addWidget(lower);
    stack->addWidget(page);
    stack->setCurrentWidget(page);
    PageKeys::addBack(lower);
    PageKeys::addBack(page);
    new BackHandler(lower, PageLayer::content, [this] {
      seen.push_back("lower page");
      return true;
    });

    arrow = new QToolButton(page);
    QObject::connect(arrow, &QToolButton::clicked, [this] { seen.push_back("arrow"); });
    PageKeys::backArrow(arrow);
    sheet = new QWidget(page);
    new BackHandler(sheet, PageLayer::sheet, [this] {
      if (!sheetOpen) return false;
      sheetOpen = false;
      seen.push_back("sheet");
      return true;
    });
    panel = new QWidget(page);
    new BackHandler(panel, PageLayer::panel, [this] {
      panel->hide();
      seen.push_back("panel");
      return true;
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  void escape() { QTest::keyClick(window.windowHandle(), Qt::Key_Escape); }

  QWidget window;
  QWidget* lower = nullptr;
  QWidget* page = nullptr;
  QToolButton* arrow = nullptr;
  QWidget* sheet = nullptr;
  QWidget* panel = nullptr;
  bool sheetOpen = true;
  std::vector<std::string> seen;
};

// Each Escape closes what lies on top, then the next one down, then the page; nothing of
// the page beneath acts.
TEST_F(PageKeysTest, EscapeClosesWhatLiesOnTopFirst) {
  for (int i = 0; i < 4; ++i) escape();
  EXPECT_EQ(seen, (std::vector<std::string>{"sheet", "panel", "arrow", "arrow"}));
}

// Within a layer the part made last lies on top; a hidden one is passed over.
TEST_F(PageKeysTest, WithinALayerTheLatestShownPartTakesTheBack) {
  sheetOpen = false;
  panel->hide();
  auto* later = new QWidget(page);
  new BackHandler(later, PageLayer::chrome, [this] {
    seen.push_back("later bar");
    return true;
  });
  later->show();
  escape();
  later->hide();
  escape();
  EXPECT_EQ(seen, (std::vector<std::string>{"later bar", "arrow"}));
}

// A modal layer keeps its own rules for Escape: the key reaches the layer, and none of
// the page's parts act until it is gone; the layer's own keys act meanwhile.
TEST_F(PageKeysTest, AModalLayerTakesEscapeItselfAndThePageWaits) {
  struct Dialog : QWidget {
    int escapes = 0;
    void keyPressEvent(QKeyEvent* event) override {
      if (event->key() == Qt::Key_Escape) ++escapes;
    }
  };
  auto* dialog = new Dialog;
  dialog->setFocusPolicy(Qt::StrongFocus);
  int sent = 0;
  PageKeys::add(dialog, {QKeySequence(Qt::CTRL | Qt::Key_Return)}, [&sent] { ++sent; });
  PageKeys::add(page, {QKeySequence(Qt::CTRL | Qt::Key_Return)}, [this] { seen.push_back("page's own key"); });
  platform::OverlayHost* host = platform::OverlayHost::of(&window);
  host->show(dialog, platform::OverlayHost::Kind::modal);
  QCoreApplication::processEvents();
  escape();
  escape();
  QTest::keyClick(window.windowHandle(), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(dialog->escapes, 2);
  EXPECT_EQ(sent, 1) << "the layer's key";
  EXPECT_TRUE(seen.empty());

  host->remove(dialog);
  QCoreApplication::processEvents();
  escape();
  EXPECT_EQ(seen, (std::vector<std::string>{"sheet"}));
}

}  // namespace
