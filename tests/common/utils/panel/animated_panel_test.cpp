#include "common/utils/panel/animated_panel.h"

#include "platform/clock.h"
#include "platform/observable.h"
#include "support/async.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <memory>

namespace {

// A page dark on its left half and white on its right: the edge shows whether
// the picture behind the panel is blurred.
class HalfPage final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(0, 0, width() / 2, height()), Qt::black);
  }
};

class AnimatedPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Clock::setScale(20);
    window = std::make_unique<QWidget>();
    window->resize(375, 812);
    page = new HalfPage(window.get());
    page->setGeometry(window->rect());
    panel = new AnimatedPanel(nullptr, &visible, window.get());
    window->show();
  }
  void TearDown() override {
    window.reset();
    platform::Clock::reset();
  }
  int grey(QPoint at) const { return qGray(panel->backdrop().pixel(at * panel->backdrop().devicePixelRatio())); }
  bool settled(double top) const { return panel->isVisible() == (top < window->height()) && panel->y() == top; }

  platform::Observable<bool> visible{false};
  std::unique_ptr<QWidget> window;
  QWidget* page = nullptr;
  AnimatedPanel* panel = nullptr;
};

TEST_F(AnimatedPanelTest, TheBackdropIsTheBlurredPageBehindTakenOncePerOpening) {
  EXPECT_TRUE(panel->backdrop().isNull()) << "nothing is taken before the panel opens";

  visible.set(true);
  ASSERT_FALSE(panel->backdrop().isNull());
  const int shownTop = 812 - AnimatedPanel::kHeight - AnimatedPanel::kMargin;
  EXPECT_EQ(panel->backdropRect(),
            QRect(AnimatedPanel::kMargin, shownTop, 375 - 2 * AnimatedPanel::kMargin, 812 - shownTop));
  const qint64 first = panel->backdrop().cacheKey();
  // Far from the edge the page's own colours; at the edge a blend of both.
  const int edge = 375 / 2 - AnimatedPanel::kMargin;
  EXPECT_LT(grey({30, 110}), 10);
  EXPECT_GT(grey({panel->backdropRect().width() - 30, 110}), 245);
  EXPECT_GT(grey({edge, 110}), 40);
  EXPECT_LT(grey({edge, 110}), 215);

  // The slide's frames copy from the one picture.
  ASSERT_TRUE(testing_support::spinUntil([&] { return settled(shownTop); }));
  EXPECT_EQ(panel->backdrop().cacheKey(), first);

  // Opened again: a new picture, and the panel is not in it.
  visible.set(false);
  ASSERT_TRUE(testing_support::spinUntil([&] { return !panel->isVisible(); }));
  visible.set(true);
  EXPECT_NE(panel->backdrop().cacheKey(), first);
  EXPECT_GT(grey({panel->backdropRect().width() - 30, 110}), 245);

  // Opened while it still slides out: the picture is taken without the panel.
  ASSERT_TRUE(testing_support::spinUntil([&] { return settled(shownTop); }));
  // The clock all but stands still and is moved to the middle of the slide by hand,
  // so the panel is caught half-way however slow the machine is.
  platform::Clock::setScale(1e-6);
  visible.set(false);
  platform::Clock::advance(AnimatedPanel::kSlideMs / 2);
  ASSERT_TRUE(testing_support::spinUntil([&] { return panel->y() > shownTop + 40 && panel->isVisible(); }));
  visible.set(true);
  EXPECT_GT(grey({panel->backdropRect().width() - 30, 110}), 245);
}

// The window turned to landscape under the open panel: the picture behind it is the
// page at its new size, taken where the panel now lies, not the old one beside it.
TEST_F(AnimatedPanelTest, AResizeUnderTheOpenPanelTakesThePictureAgain) {
  visible.set(true);
  const int portraitTop = 812 - AnimatedPanel::kHeight - AnimatedPanel::kMargin;
  ASSERT_TRUE(testing_support::spinUntil([&] { return settled(portraitTop); }));
  const qint64 portrait = panel->backdrop().cacheKey();

  window->resize(812, 375);
  page->setGeometry(window->rect());
  const int landscapeTop = 375 - AnimatedPanel::kHeight - AnimatedPanel::kMargin;
  const QRect behind(AnimatedPanel::kMargin, landscapeTop, 812 - 2 * AnimatedPanel::kMargin, 375 - landscapeTop);
  ASSERT_TRUE(testing_support::spinUntil([&] { return panel->backdropRect() == behind; }))
      << "taken at " << panel->backdropRect().x() << "," << panel->backdropRect().y() << " "
      << panel->backdropRect().width() << "x" << panel->backdropRect().height();
  EXPECT_NE(panel->backdrop().cacheKey(), portrait);
  EXPECT_TRUE(panel->backdropRect().contains(panel->geometry()));
  // The page's halves at the new width, the panel itself not in the picture.
  const int edge = 812 / 2 - AnimatedPanel::kMargin;
  EXPECT_LT(grey({30, 110}), 10);
  EXPECT_LT(grey({edge - 60, 110}), 10);
  EXPECT_GT(grey({edge + 60, 110}), 245);
  EXPECT_GT(grey({behind.width() - 30, 110}), 245);
}

}  // namespace
