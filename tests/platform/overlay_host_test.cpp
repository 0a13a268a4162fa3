/*
 * Checks, with simulated clicks, keys and focus on one exposed window, how layers laid over it
 * share the input with the page below. The fixture builds the page, counts clicks on its button
 * and puts the focus in its text field before asking for the window's host. Tests that need a
 * layer hand a parentless widget to show() as modal or floating, then judge the result by
 * geometry, stacking order and who received the input. Event processing between steps lets pending
 * resize and focus changes arrive before the checks.
 */
#include "platform/overlay_host.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

using platform::OverlayHost;

// A window with a page holding a button and a text field.
class OverlayHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(375, 812);
    auto* column = new QVBoxLayout(&window);
    beneath = new QPushButton(QStringLiteral("beneath"), &window);
    field = new QLineEdit(&window);
    column->addWidget(beneath);
    column->addWidget(field);
    connect();
    window.show();
    // A fatal failure here ends SetUp and keeps the test body from running, so no test uses host
    // while it is still null.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The field must hold the focus before a modal layer comes up, because the input test expects
    // it back there after removal.
    field->setFocus();
    QCoreApplication::processEvents();
    host = OverlayHost::of(field);
  }

  void connect() {
    QObject::connect(beneath, &QPushButton::clicked, [this] { ++beneathClicks; });
  }

  // A click delivered the way the platform delivers it: to the window, at a point.
  void clickWindowAt(const QWidget* target) {
    // Only the point is passed on, so the window's hit-testing picks the receiver: if a layer
    // covers target, the layer gets the click.
    const QPoint at = target->mapTo(&window, target->rect().center());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
  }

  // A layer that fills itself with a button, so clicks on it land on the button.
  QWidget* makeLayer(QPushButton** button) {
    auto* layer = new QWidget;
    auto* column = new QVBoxLayout(layer);
    *button = new QPushButton(QStringLiteral("in the layer"), layer);
    column->addWidget(*button);
    return layer;
  }

  QWidget window;
  QPushButton* beneath = nullptr;
  QLineEdit* field = nullptr;
  OverlayHost* host = nullptr;
  int beneathClicks = 0;
};

TEST_F(OverlayHostTest, OneHostPerWindow) {
  EXPECT_EQ(OverlayHost::of(beneath), host);
  EXPECT_EQ(OverlayHost::of(&window), host);
  EXPECT_EQ(host->window(), &window);
}

TEST_F(OverlayHostTest, AModalLayerFillsTheWindowAndFollowsItsSize) {
  QPushButton* inside = nullptr;
  QWidget* layer = makeLayer(&inside);
  host->show(layer, OverlayHost::Kind::modal);
  // makeLayer() gives the widget no parent, so these checks hold only if show() has put it into
  // the window.
  EXPECT_EQ(layer->window(), &window) << "the layer must sit inside the window";
  EXPECT_FALSE(layer->isWindow());
  EXPECT_EQ(QRect(layer->mapTo(&window, QPoint(0, 0)), layer->size()), window.rect());

  // Made after show(), so it records just what the resize below emits.
  QSignalSpy resized(host, &OverlayHost::windowResized);
  window.resize(500, 600);
  QCoreApplication::processEvents();
  EXPECT_EQ(layer->size(), QSize(500, 600));
  EXPECT_GE(resized.count(), 1);
}

TEST_F(OverlayHostTest, AModalLayerTakesTheInputFromEverythingBeneath) {
  QPushButton* inside = nullptr;
  int insideClicks = 0;
  QWidget* layer = makeLayer(&inside);
  QObject::connect(inside, &QPushButton::clicked, [&] { ++insideClicks; });
  host->show(layer, OverlayHost::Kind::modal);
  QCoreApplication::processEvents();

  clickWindowAt(beneath);                      // the point lies under the layer
  // This click and the next line's keys skip the window's hit-testing, so a layer merely lying on
  // top would not stop them. The loop after them goes through the window, which passes keys to the
  // focus widget.
  QTest::mouseClick(beneath, Qt::LeftButton);  // sent straight to the widget
  QTest::keyClicks(field, QStringLiteral("typed"));
  for (const char c : {'t', 'y', 'p', 'e', 'd'}) QTest::keyClick(window.windowHandle(), c);
  EXPECT_EQ(beneathClicks, 0);
  EXPECT_EQ(field->text(), QString());
  EXPECT_FALSE(field->hasFocus()) << "the focus moves into the layer";

  clickWindowAt(inside);
  EXPECT_EQ(insideClicks, 1);

  host->remove(layer);
  QCoreApplication::processEvents();
  EXPECT_TRUE(field->hasFocus()) << "the focus comes back to where it was";
  QTest::keyClicks(field, QStringLiteral("ok"));
  clickWindowAt(beneath);
  EXPECT_EQ(field->text(), QStringLiteral("ok"));
  EXPECT_EQ(beneathClicks, 1);
}

TEST_F(OverlayHostTest, TabStaysInsideTheModalLayer) {
  auto* layer = new QWidget;
  auto* column = new QVBoxLayout(layer);
  auto* first = new QLineEdit(layer);
  auto* second = new QLineEdit(layer);
  column->addWidget(first);
  column->addWidget(second);
  host->show(layer, OverlayHost::Kind::modal);
  QCoreApplication::processEvents();
  first->setFocus();
  // Five tabs over two fields make the focus wrap round the end of the chain.
  for (int i = 0; i < 5; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // A widget is not its own ancestor, so focus on the bare layer fails as well.
    ASSERT_TRUE(layer->isAncestorOf(QApplication::focusWidget())) << "tab " << i << " left the layer";
  }
}

TEST_F(OverlayHostTest, AFloatingLayerKeepsItsGeometryAndLetsTheRestWork) {
  auto* floating = new QPushButton(QStringLiteral("mini player"));
  floating->setGeometry(10, 700, 80, 40);
  host->show(floating, OverlayHost::Kind::floating);
  EXPECT_EQ(floating->geometry(), QRect(10, 700, 80, 40));
  EXPECT_EQ(floating->parentWidget(), &window);
  // The window is 375 wide, so the button's centre lies near x = 187, clear of the player at x 10
  // to 89.
  clickWindowAt(beneath);
  EXPECT_EQ(beneathClicks, 1);
  EXPECT_EQ(host->topModal(), nullptr);
}

TEST_F(OverlayHostTest, LayersStackInTheOrderTheyAreShownAndAboveLaterPages) {
  auto* a = new QWidget;
  a->setGeometry(0, 0, 50, 50);
  QPushButton* bButton = nullptr;
  QWidget* b = makeLayer(&bButton);
  auto* c = new QWidget;
  c->setGeometry(0, 0, 50, 50);
  host->show(a, OverlayHost::Kind::floating);
  host->show(b, OverlayHost::Kind::modal);
  host->show(c, OverlayHost::Kind::floating);
  EXPECT_EQ(host->layers(), (QList<QWidget*>{a, b, c}));
  EXPECT_EQ(host->topModal(), b);

  // Climbs from w to the direct child of the window that holds it, since children() lists siblings
  // from bottom to top. Two layers inside one shared container would get equal indexes and fail
  // the strict comparisons. w must lie inside the window, or the climb finds no end.
  const auto stackIndex = [&](QWidget* w) {
    while (w->parentWidget() != &window) w = w->parentWidget();
    return window.children().indexOf(w);
  };
  EXPECT_LT(stackIndex(a), stackIndex(b));
  EXPECT_LT(stackIndex(b), stackIndex(c));

  // A page added to the window afterwards goes beneath the layers.
  auto* latePage = new QWidget(&window);
  // Qt appends a new child above its siblings, so the next check fails unless the layers end up
  // over it again.
  latePage->show();
  QCoreApplication::processEvents();
  EXPECT_LT(stackIndex(latePage), stackIndex(a));

  host->show(a, OverlayHost::Kind::floating);  // shown again: on top
  EXPECT_EQ(host->layers(), (QList<QWidget*>{b, c, a}));
  EXPECT_GT(stackIndex(a), stackIndex(c));
}

TEST_F(OverlayHostTest, ADeletedLayerLeavesTheStackAndFreesTheInput) {
  QPushButton* inside = nullptr;
  QWidget* layer = makeLayer(&inside);
  QSignalSpy changed(host, &OverlayHost::layersChanged);
  host->show(layer, OverlayHost::Kind::modal);
  // Deleted without remove(), so the host has to notice the destruction itself.
  delete layer;
  QCoreApplication::processEvents();
  EXPECT_TRUE(host->layers().isEmpty());
  EXPECT_EQ(host->topModal(), nullptr);
  // At least one signal for the showing and one for the deletion.
  EXPECT_GE(changed.count(), 2);
  clickWindowAt(beneath);
  EXPECT_EQ(beneathClicks, 1);
}

TEST_F(OverlayHostTest, ALayerAboveTheModalOneStillTakesInput) {
  QPushButton* modalButton = nullptr;
  host->show(makeLayer(&modalButton), OverlayHost::Kind::modal);
  auto* toast = new QPushButton(QStringLiteral("toast"));
  toast->setGeometry(100, 50, 100, 40);
  int toastClicks = 0;
  QObject::connect(toast, &QPushButton::clicked, [&] { ++toastClicks; });
  host->show(toast, OverlayHost::Kind::floating);
  QCoreApplication::processEvents();
  // The toast's centre is about (149, 69), a point the modal layer also covers, so the click
  // proves that only what lies beneath the modal layer is blocked.
  clickWindowAt(toast);
  EXPECT_EQ(toastClicks, 1);
}

}  // namespace
