/*
 * Drives the animated widgets with real pointer events and a scaled clock, then checks both the
 * state they report and the pixels they paint. The fixture builds a window holding one page under
 * the root navigator; a test puts its widget on that page or lays an overlay above it, and clicks
 * through the native window so that Qt picks the receiver. Animations advance only while events
 * are processed, so a test spins the event loop until a condition holds before it reads an end
 * state. Pure functions such as the easing curve and the shake offset are checked at fixed points
 * without a window.
 */
#include <gtest/gtest.h>

#include "common/utils/tools/overlay_manager.h"
#include "common/widgets/custom_loading_container.h"
#include "common/widgets/futuer_icon_button.h"
#include "common/widgets/lottie_face.h"
#include "common/widgets/rotating_widget.h"
#include "common/widgets/shake_animation.h"
#include "platform/animation_controller.h"
#include "platform/clock.h"
#include "platform/easing.h"
#include "platform/lottie_view.h"
#include "platform/navigator.h"
#include "platform/services.h"
#include "support/async.h"
#include "support/warning_catcher.h"

#include <QCoro/QCoroSignal>

#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace {

using platform::Clock;
using testing_support::spinUntil;

// A window of the design size with a button on its page, under the root navigator.
class MotionTest : public ::testing::Test {
 protected:
  // The page's builder sets beneath and counts its clicks, so both place() and the click helpers
  // depend on the page having been built here.
  void SetUp() override {
    window = new QWidget;
    window->resize(375, 812);
    navigator = new platform::Navigator(window);
    navigator->resize(window->size());
    platform::Navigator::setRoot(navigator);
    navigator->push({QStringLiteral("/settings"),
                     [this](const platform::Route&) -> QWidget* {
                       auto* page = new QWidget;
                       auto* column = new QVBoxLayout(page);
                       beneath = new QPushButton(QStringLiteral("清除缓存"), page);
                       QObject::connect(beneath, &QPushButton::clicked, [this] { ++beneathClicks; });
                       column->addWidget(beneath);
                       return page;
                     },
                     nullptr});
    window->show();
    // Clicks are sent to windowHandle(), which exists only once the native window has been made,
    // so a test must not start before the window is up.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  }
  // The order matters: the overlay goes while its window still stands, deleting the window takes
  // its child widgets along, and the deferred deletes are then flushed so that nothing queued with
  // deleteLater reaches into the next test. The services are reset last, when the widgets are
  // gone.
  void TearDown() override {
    OverlayManager::removeOverlay(OverlayKey::clean);
    delete window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::Services::reset();
  }
  // The point is given in the target's coordinates, but the event goes to the window: whatever
  // lies on top at that spot receives it, which is how an overlay can be shown to block the page.
  void clickWindowAt(const QWidget* target, QPoint at) {
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, target->mapTo(window, at));
    QCoreApplication::processEvents();
  }
  void clickWindowAt(const QWidget* target) { clickWindowAt(target, target->rect().center()); }
  // A widget of the page placed in the window's page.
  template <typename W>
  W* place(W* widget) {
    widget->setParent(beneath->parentWidget());
    beneath->parentWidget()->layout()->addWidget(widget);
    // setParent() hides a widget, so it has to be shown again. The events processed next let the
    // layout place it before a test reads its position or clicks it.
    widget->show();
    QCoreApplication::processEvents();
    return widget;
  }

  QWidget* window = nullptr;
  platform::Navigator* navigator = nullptr;
  QPushButton* beneath = nullptr;
  int beneathClicks = 0;
};

// A message of Latin and Chinese ("山行记_0.txt") is drawn whole: its box on the card is
// as high as the line, so the underscore in the descent is not cut off.
TEST_F(MotionTest, TheLoadingMessageKeepsItsDescentWhole) {
  const QString message = QStringLiteral("正在导入山行记_0.txt");
  OverlayManager::injectOverlay(new CustomLoadingContainer(message), OverlayKey::clean);
  auto* overlay = window->findChild<CustomLoadingContainer*>();
  ASSERT_NE(overlay, nullptr);
  // Wait for the full scale and the visible ring before measuring, because the text's top is
  // worked out from the ring's geometry and the card still changes size until then.
  ASSERT_TRUE(spinUntil([&] { return !overlay->ring()->isHidden() && overlay->cardScale() == 1.0; }));
  const QRect card = overlay->cardRect();
  // QRect::bottom() is the last row inside the rectangle, hence the + 1: a ring from row 100 with
  // height 34 has its bottom at 133, and the gap starts at 134.
  const int textTop = overlay->ring()->geometry().bottom() + 1 + CustomLoadingContainer::kTextGap;
  // The lowest row of ink between the text's top and the card's bottom, away from the
  // card's rounded corners.
  const auto lowestInk = [&](const QImage& image) {
    // The loops run in logical pixels while the image holds device pixels; at ratio 2 the point
    // (10, 20) is read at (20, 40). Rows are scanned downwards, so the last hit is the lowest, and
    // -1 means no ink at all.
    const qreal ratio = image.devicePixelRatio();
    int lowest = -1;
    for (int y = textTop; y < card.bottom(); ++y)
      for (int x = card.left() + 16; x < card.right() - 16; ++x)
        if (qGray(image.pixel((QPointF(x, y) * ratio).toPoint())) < 250) lowest = y;
    return lowest;
  };
  // The reference for the comparison: the same message drawn in a box 60 high, with room for the
  // whole descent, so its lowest row of ink is where the text really ends.
  QImage unclipped(overlay->size(), QImage::Format_ARGB32_Premultiplied);
  unclipped.fill(Qt::white);
  {
    QPainter painter(&unclipped);
    QFont font;
    font.setPixelSize(CustomLoadingContainer::kFontSize);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(QColor(0x33, 0x33, 0x33));
    painter.drawText(QRectF(card.left(), textTop, card.width(), 60), Qt::AlignHCenter | Qt::AlignTop, message);
  }
  // Guards the comparison below: if nothing were drawn, both sides could be -1 and agree without
  // proving anything.
  ASSERT_GT(lowestInk(unclipped), textTop);
  EXPECT_EQ(lowestInk(overlay->grab().toImage()), lowestInk(unclipped)) << "the descent is cut";
}

TEST(EaseOutBack, OvershootsALittleThenSettlesOnTheEnd) {
  EXPECT_EQ(platform::ease(platform::Curve::easeOutBack, 0), 0);
  EXPECT_EQ(platform::ease(platform::Curve::easeOutBack, 1), 1);
  double peak = 0;
  // The 99 inner samples, 0.01 to 0.99, leave out both ends, which are checked for exact equality
  // above.
  for (int i = 1; i < 100; ++i) peak = std::max(peak, platform::ease(platform::Curve::easeOutBack, i / 100.0));
  EXPECT_GT(peak, 1.05);
  EXPECT_LT(peak, 1.15);
}

TEST_F(MotionTest, TheLoadingOverlayBlursDimsAndTakesEveryPointerUntilRemoved) {
  testing_support::WarningCatcher warnings;
  // Slowed, so that the frames still come one by one after a busy machine has
  // made and shown the overlay; each frame is seen as it is made.
  Clock::setScale(0.1);
  OverlayManager::injectOverlay(new CustomLoadingContainer(QStringLiteral("清除缓存")), OverlayKey::clean);
  auto* overlay = window->findChild<CustomLoadingContainer*>();
  ASSERT_NE(overlay, nullptr);
  double peak = overlay->cardScale();
  auto* grow = overlay->findChild<platform::AnimationController*>();
  ASSERT_NE(grow, nullptr);
  // The peak is taken at each change of value, since polling between events could miss the frame
  // with the largest scale. With the overlay as context, the connection ends with it and does not
  // outlive the captured locals.
  QObject::connect(grow, &platform::AnimationController::valueChanged, overlay,
                   [&] { peak = std::max(peak, overlay->cardScale()); });
  EXPECT_EQ(overlay->size(), window->size()) << "it fills the window";
  EXPECT_LT(overlay->cardScale(), 0.5) << "the card grows in";
  ASSERT_TRUE(spinUntil([&] { return !overlay->ring()->isHidden() && overlay->cardScale() == 1.0; }));
  EXPECT_GT(peak, 1.02) << "it grows a little past its size, then settles";
  EXPECT_EQ(overlay->ring()->size(), QSize(34, 34));
  const QRect card = overlay->cardRect();
  EXPECT_LE((card.center() - overlay->rect().center()).manhattanLength(), 2) << "the card stands in the middle";
  EXPECT_TRUE(card.contains(overlay->ring()->geometry()));

  const QImage shot = window->grab().toImage();
  // The grab is in device pixels, so logical points are multiplied by its ratio. (2, 2) lies
  // outside the card; the second probe sits on the card's left rim at mid-height, clear of the
  // rounded corners.
  const QColor dimmed = shot.pixelColor(QPoint(2, 2) * shot.devicePixelRatio());
  EXPECT_LT(dimmed.lightness(), 235) << "the page beneath is darkened";
  EXPECT_EQ(shot.pixelColor(QPoint(card.left() + 4, card.center().y()) * shot.devicePixelRatio()), QColor(Qt::white));

  clickWindowAt(beneath);
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(370, 800));
  EXPECT_EQ(beneathClicks, 0) << "taps on the page beneath do nothing";
  OverlayManager::removeOverlay(OverlayKey::clean);
  QCoreApplication::processEvents();
  // The same click as before now gets through, which shows that the zero above was the overlay's
  // doing and not a badly aimed click.
  clickWindowAt(beneath);
  EXPECT_EQ(beneathClicks, 1);
  EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.text().toStdString();
}

TEST(GradientRing, ThreeQuartersFromTheTopAndOneTurnEvery1100Ms) {
  const QImage ring = GradientRing::picture({34, 34}, 1.0);
  const auto painted = [&](double degrees) {
    // A point on the ring's circle (diameter 28), clockwise from the top.
    const double a = degrees * M_PI / 180.0;
    // The centre is (17, 17) and the radius 14: 90 degrees gives (31, 17) and 180 gives (17, 31).
    // The cosine is subtracted because image rows count downwards.
    const QPoint at(static_cast<int>(std::lround(17 + 14 * std::sin(a))),
                    static_cast<int>(std::lround(17 - 14 * std::cos(a))));
    return qAlpha(ring.pixel(at)) > 128;
  };
  // The arc ends at 270 degrees. The probes keep at least 10 degrees from both its ends, so soft
  // edges and rounding do not decide the result.
  for (double on : {10.0, 90.0, 180.0, 260.0}) EXPECT_TRUE(painted(on)) << on;
  for (double off : {290.0, 315.0, 340.0}) EXPECT_FALSE(painted(off)) << off;
  EXPECT_EQ(qAlpha(ring.pixel(17, 17)), 0) << "hollow";

  Clock::setScale(1e-6);  // virtual time stands still between the jumps
  GradientRing spinning;
  const double start = spinning.turn();
  // 275 of 1100 ms is 0.25 of a turn. The 825 ms that follow complete the 1100, and turn() is back
  // at its start value: it gives the place within one turn, not a running total.
  Clock::advance(275);
  EXPECT_NEAR(spinning.turn() - start, 0.25, 1e-9);
  Clock::advance(825);
  EXPECT_NEAR(spinning.turn(), start, 1e-9);
}

TEST_F(MotionTest, RotatingWidgetTurnsHalfATurnAtEveryPointerDown) {
  Clock::setScale(20);
  // Of these starting values only 1 stands upright; 0 and 2 both begin at half a turn. angle() is
  // the target and turns() what is shown at the moment, so the two agree before any press.
  const std::pair<int, double> starts[] = {{1, 0.0}, {0, RotatingWidget::kHalfTurn}, {2, RotatingWidget::kHalfTurn}};
  for (const auto& [initial, angle] : starts) {
    RotatingWidget w(new QToolButton, initial);
    EXPECT_EQ(w.angle(), angle) << initial;
    EXPECT_NEAR(w.turns(), angle / RotatingWidget::kFullTurn, 1e-12) << "no animation at the start";
  }

  int presses = 0;
  auto* button = new QToolButton;
  button->setText(QStringLiteral("sort"));
  QObject::connect(button, &QToolButton::clicked, [&] { ++presses; });
  auto* toggle = place(new RotatingWidget(button, 0));
  clickWindowAt(button);
  EXPECT_EQ(presses, 1) << "the button's own press runs";
  EXPECT_EQ(toggle->angle(), 0.0) << "one press makes it upright";
  ASSERT_TRUE(spinUntil([&] { return toggle->turns() == 0.0; }));

  // Down on the button, dragged off it, released elsewhere: no press, but a turn.
  QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, button->mapTo(window, QPoint(3, 3)));
  // QAbstractButton emits clicked only when the release falls inside it. Leaving the button first
  // therefore separates the turn, which follows the press, from the button's own action.
  QTest::mouseMove(window->windowHandle(), QPoint(370, 800));
  QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(370, 800));
  QCoreApplication::processEvents();
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(toggle->angle(), RotatingWidget::kHalfTurn);
  // Past 0.2 the button is well on its way to half a turn, so the grab below paints it visibly
  // turned and not in an upright rest position.
  ASSERT_TRUE(spinUntil([&] { return toggle->turns() > 0.2; }));
  testing_support::WarningCatcher warnings;
  const QImage turned = button->grab().toImage();  // painted turned, without complaint
  EXPECT_FALSE(turned.isNull());
  EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.text().toStdString();
}

TEST(ShakeAnimation, TheOffsetShakesFourTimesWithinTwoAndRestsAtBothEnds) {
  // The value at 1/64 comes back a quarter of the run later, at 0.25 + 1/64, which fits a count of
  // 4. The points 1/64 and 3/64 reach the two extremes, 2 and -2.
  const std::pair<double, double> points[] = {{0.0, 0.0},      {1.0, 0.0},       {0.5, 0.0},
                                              {1.0 / 64, 2.0}, {3.0 / 64, -2.0}, {0.25 + 1.0 / 64, 2.0}};
  for (const auto& [progress, offset] : points) {
    EXPECT_NEAR(ShakeAnimation::offsetAt(progress, 4), offset, 1e-9) << progress;
  }
}

TEST_F(MotionTest, ShakeAnimationShakesOnceForATriggerAndSetsItBack) {
  Clock::setScale(2);
  platform::ObservableBool trigger(false);
  auto* icon = new QToolButton;
  auto* shake = place(new ShakeAnimation(icon, &trigger, 4, 1000));
  // Read after place() has settled the layout and before the first trigger, so this is the
  // position the icon has to return to.
  const int restY = icon->y();
  EXPECT_FALSE(shake->isShaking());

  // No events are processed between this call and the checks after it, so the widget must start
  // the shake and put the trigger back within set() itself.
  trigger.set(true);
  EXPECT_FALSE(trigger.value()) << "the trigger goes back at once";
  EXPECT_TRUE(shake->isShaking());
  ASSERT_TRUE(spinUntil([&] { return shake->progress() > 0.3; }));
  const double during = shake->progress();
  trigger.set(true);  // again, while it shakes
  EXPECT_FALSE(trigger.value());
  // The clock may have moved on since the last reading, so the progress may be larger, but a
  // restart would make it smaller.
  EXPECT_GE(shake->progress(), during) << "a trigger during a shake does not restart it";
  bool moved = false;
  ASSERT_TRUE(spinUntil([&] {
    moved = moved || icon->y() != restY;
    return !shake->isShaking();
  }));
  EXPECT_EQ(shake->progress(), 0.0) << "back at its start, ready for the next";
  EXPECT_EQ(icon->y(), restY);

  trigger.set(true);
  EXPECT_TRUE(shake->isShaking()) << "the next trigger shakes again";
}

// Work that ends when its gate moves: 1 well, 2 badly.
QCoro::Task<> waitFor(platform::ObservableInt* gate) {
  // The signal belongs to the base class, hence the cast. Only a change made after this wait has
  // begun ends the work, and the gate is held by pointer, so it must outlive the task.
  co_await qCoro(static_cast<platform::ObservableBase*>(gate), &platform::ObservableBase::changed);
  if (gate->value() == 2) throw std::runtime_error("search failed");
}

TEST_F(MotionTest, FutuerIconButtonIsDisabledUntilItsWorkEndsEvenBadly) {
  platform::ObservableInt gate(0);
  int started = 0;
  // The lambda is no coroutine itself: it counts and hands on the task of waitFor, so started
  // rises during the press and not when the work ends.
  auto* button = place(new FutuerIconButton([&]() -> QCoro::Task<> {
    ++started;
    return waitFor(&gate);
  }));
  EXPECT_EQ(button->text(), QStringLiteral("search"));
  for (const bool fail : {false, true}) {
    SCOPED_TRACE(fail ? "failing" : "succeeding");
    const int before = started;
    clickWindowAt(button);
    EXPECT_EQ(started, before + 1);
    EXPECT_FALSE(button->isEnabled());
    clickWindowAt(button);
    EXPECT_EQ(started, before + 1) << "no second search while one runs";
    gate.set(fail ? 2 : 1);
    ASSERT_TRUE(spinUntil([&] { return button->isEnabled(); }));
    // The work has already ended here, so this change wakes nobody and the next round begins with
    // a closed gate.
    gate.set(0);
  }
  clickWindowAt(button);
  EXPECT_EQ(started, 3) << "pressable again after a failure";
  // Ends the third run before the local gate goes out of scope, since the waiting task still
  // points to it.
  gate.set(1);
  ASSERT_TRUE(spinUntil([&] { return button->isEnabled(); }));
}

TEST_F(MotionTest, TheListFacesAreOurAnimations) {
  // A height of 0 makes the face square on its width: 200 by 0 comes out as 200 by 200, and the
  // missing face below turns 100 by 0 into 100 by 100.
  const struct {
    const char* asset;
    int width, height;
    bool loop;
    QSize size;
  } faces[] = {{"page_loading_anim.json", 150, 150, true, {150, 150}},
               {"refresh_empty_page.json", 200, 0, false, {200, 200}},
               {"new_work_error.json", 200, 0, true, {200, 200}}};
  for (const auto& f : faces) {
    SCOPED_TRACE(f.asset);
    QWidget* face = LottieFaces::create({QString::fromUtf8(f.asset), f.width, f.height, f.loop}, window);
    auto* view = qobject_cast<platform::LottieView*>(face);
    ASSERT_NE(view, nullptr) << "the player, not the still placeholder";
    EXPECT_TRUE(view->isLoaded());
    EXPECT_EQ(view->loops(), f.loop);
    EXPECT_EQ(view->size(), f.size);
    EXPECT_EQ(view->objectName(), QString::fromUtf8(f.asset));
    delete face;
  }
  testing_support::WarningCatcher warnings;
  QWidget* missing = LottieFaces::create({QStringLiteral("gone.json"), 100, 0, true}, window);
  EXPECT_EQ(qobject_cast<platform::LottieView*>(missing), nullptr) << "a face that cannot load falls back to the ring";
  EXPECT_EQ(missing->size(), QSize(100, 100));
  delete missing;
}

}  // namespace
