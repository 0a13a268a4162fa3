/*
 * Shows snack bars over a real window and checks where they rest, how long they stay, what
 * replaces them and that the page beneath still takes clicks. Each case gets a fresh window, shows
 * a bar through the static call and then fetches it as the window's current one. Bars slide in and
 * delete themselves after their stay, so the cases spin the event loop until a geometry is reached
 * or a QPointer turns null. A raised clock scale shortens these waits.
 */
#include "platform/snack_bar.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/overlay_host.h"
#include "support/async.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

using platform::Clock;
using platform::SnackBar;
using platform::SnackBarOptions;
using platform::SnackPosition;
using testing_support::spinUntil;

// The window owns the button and the bars, so deleting it ends them all.
class SnackBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = new QWidget;
    window->resize(375, 812);
    auto* column = new QVBoxLayout(window);
    page = new QPushButton(QStringLiteral("page"), window);
    // Tall enough to lie under the point that a later case clicks, 100 px below the bar; at its
    // natural height the button would be a thin strip.
    page->setMinimumHeight(700);
    column->addWidget(page);
    QObject::connect(page, &QPushButton::clicked, [this] { ++pageClicks; });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  }
  void TearDown() override { delete window; }

  // The margins run left, top, right, bottom: 50 px at the sides and 100 px above and below.
  static SnackBarOptions tip(QString title, SnackPosition position = SnackPosition::top) {
    return {.title = std::move(title),
            .message = QStringLiteral("我们会尽快修复的"),
            .position = position,
            .margin = QMargins(50, 100, 50, 100)};
  }

  // Waits until the bar on screen has slid in.
  bool restsIn(SnackBar* bar) {
    return spinUntil([&] { return bar && bar->geometry() == bar->restingGeometry(); });
  }

  QWidget* window = nullptr;
  QPushButton* page = nullptr;
  int pageClicks = 0;
};

TEST_F(SnackBarTest, ItRestsWithinItsMarginsAtTheChosenEdgeAndFollowsTheWindow) {
  Clock::setScale(10);
  for (const SnackPosition position : {SnackPosition::top, SnackPosition::bottom}) {
    // The first pass leaves the window at 600 x 900, so the second has to set the size again.
    window->resize(375, 812);
    // Shown from a child widget, yet the bar belongs to the top-level window, as the parent check
    // below proves.
    SnackBar::show(page, tip(QStringLiteral("系统出问题"), position));
    SnackBar* bar = SnackBar::current(window);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parentWidget(), window);
    EXPECT_TRUE(platform::OverlayHost::of(window)->contains(bar));
    ASSERT_TRUE(restsIn(bar));
    const QRect rest = bar->geometry();
    EXPECT_EQ(rest.left(), 50);
    EXPECT_EQ(rest.width(), 375 - 100);
    EXPECT_GT(rest.height(), 40);
    if (position == SnackPosition::top) {
      EXPECT_EQ(rest.top(), 100);
    } else {
      // QRect::bottom() is the last row inside the rectangle, hence the extra 1: 812 - 100 - 1 =
      // 711.
      EXPECT_EQ(rest.bottom(), 812 - 100 - 1);
    }

    window->resize(600, 900);
    QCoreApplication::processEvents();
    // Without a new show the bar takes the new width: 600 less 50 on each side is 500.
    EXPECT_EQ(bar->geometry().width(), 600 - 100);
    if (position == SnackPosition::bottom) {
      EXPECT_EQ(bar->geometry().bottom(), 900 - 100 - 1);
    }

    // Waits out the bar, so that the next position starts with none on screen.
    QPointer<SnackBar> gone = bar;
    ASSERT_TRUE(spinUntil([&] { return gone.isNull(); }));
  }
}

TEST_F(SnackBarTest, TextsShowAsPlainTextAndTheRestOfTheWindowStaysUsable) {
  Clock::setScale(10);
  SnackBar::show(window, tip(QStringLiteral("<b>粗体</b>")));
  SnackBar* bar = SnackBar::current(window);
  ASSERT_TRUE(restsIn(bar));
  EXPECT_EQ(bar->titleLabel()->textFormat(), Qt::PlainText);
  EXPECT_EQ(bar->messageLabel()->textFormat(), Qt::PlainText);
  EXPECT_TRUE(bar->titleLabel()->font().bold());

  const QPoint below(window->width() / 2, bar->geometry().bottom() + 100);
  // Sent to the native window and not to the button, so Qt itself picks the widget under the
  // point. A layer covering the whole window would take the click, and the count would stay 0.
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, below);
  EXPECT_EQ(pageClicks, 1);

  const QImage frame = window->grab().toImage();
  const QPoint inside = bar->geometry().center();
  EXPECT_LT(frame.pixelColor(inside).lightness(), 128) << "the card is painted";
}

// A bar stays its time; a new one, the answer to what the person did next, takes its
// place at once rather than waiting out the stay of the one shown.
TEST_F(SnackBarTest, ABarStaysItsTimeAndANewOneReplacesItAtOnce) {
  Clock::setScale(20);
  const qint64 start = Clock::monotonicMs();
  SnackBar::show(window, tip(QStringLiteral("one")));
  QPointer<SnackBar> one = SnackBar::current(window);
  ASSERT_TRUE(spinUntil([&] { return one.isNull(); }));
  // A coarse timer may fire up to 5 % early, which is no shorter stay to a person.
  EXPECT_GE(Clock::monotonicMs() - start, 3000 * 95 / 100 + 2 * SnackBar::kSlideMs) << "slid in, stayed 3 s, slid out";

  SnackBar::show(window, tip(QStringLiteral("two")));
  QPointer<SnackBar> two = SnackBar::current(window);
  ASSERT_TRUE(restsIn(two));
  SnackBar::show(window, tip(QStringLiteral("three")));
  // No events are processed between show and this check, so the old bar must be deleted within the
  // call; a deferred deletion would fail here.
  EXPECT_TRUE(two.isNull()) << "the bar shown gives way";
  SnackBar* three = SnackBar::current(window);
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three->options().title, QStringLiteral("three"));
  int bars = 0;
  for (QWidget* layer : platform::OverlayHost::of(window)->layers()) bars += qobject_cast<SnackBar*>(layer) ? 1 : 0;
  EXPECT_EQ(bars, 1) << "one bar on screen";
  ASSERT_TRUE(restsIn(three));
}

TEST_F(SnackBarTest, AWindowClosedWhileABarIsUpTakesItAlong) {
  SnackBar::show(window, tip(QStringLiteral("one")));
  QPointer<SnackBar> bar = SnackBar::current(window);
  delete window;
  // The teardown deletes this pointer again, which does nothing once it is null.
  window = nullptr;
  EXPECT_TRUE(bar.isNull());
  // Delivers what is still queued after the bar's end, so that a late event for it would show up
  // in this case.
  QCoreApplication::processEvents();
}

}  // namespace
