/*
 * Checks how keyed views are laid over a window: when one is accepted, hidden, raised or deleted,
 * and which clicks it lets through to the page. A test sets the root navigator, hands views to the
 * static OverlayManager, and inspects the outcome through the manager, the OverlayHost layers, or
 * real mouse clicks. The manager keeps its entries between calls, so the fixture removes them
 * after each test. Deletion is deferred, so tests send the pending delete events before checking
 * that a view is gone.
 */
#include "common/utils/tools/overlay_manager.h"

#include <gtest/gtest.h>

#include "platform/navigator.h"
#include "platform/overlay_host.h"
#include "support/page_window.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

using platform::Navigator;
using platform::OverlayHost;

// A window whose page is one big button, under a root navigator.
class OverlayManagerTest : public ::testing::Test, protected testing_support::PageWindow {
 protected:
  void SetUp() override {
    window.show();
    // Visibility checks and clicks through the window handle need a window that is really on
    // screen, so setup stops here if it never appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void TearDown() override {
    // Removing an unused key is harmless, so every key the tests use is cleared without asking
    // which are present.
    for (OverlayKey key : {OverlayKey::clean, OverlayKey::music, OverlayKey::share}) OverlayManager::removeOverlay(key);
    // Deletes the removed views now, while the window still exists, so that none lingers into the
    // next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Sent to the native window, not to a widget, so Qt itself picks the receiver under the point.
  // That makes overlay blocking observable.
  void clickAt(QPoint at) { QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, at); }

  // A view holding a small card at its lower right, as the mini player does.
  static QWidget* miniPlayer(QPushButton** card) {
    // Created without a parent; the view passes to injectOverlay, and card is valid only as long
    // as the view lives.
    auto* view = new QWidget;
    *card = new QPushButton(QStringLiteral("mini"), view);
    (*card)->setGeometry(275, 700, 90, 60);
    return view;
  }
};

TEST_F(OverlayManagerTest, NothingGoesUpBeforeTheRootNavigatorExists) {
  Navigator::setRoot(nullptr);
  // QPointer becomes null when the label is deleted, which shows that a refused view is disposed
  // of and not leaked.
  QPointer<QLabel> view = new QLabel;
  OverlayManager::injectOverlay(view, OverlayKey::clean);
  EXPECT_FALSE(OverlayManager::hasOverlay(OverlayKey::clean));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(view.isNull());
}

TEST_F(OverlayManagerTest, AKeyInUseKeepsItsFirstView) {
  Navigator::setRoot(navigator);
  QPointer<QLabel> dialog = new QLabel(QStringLiteral("update"));
  QPointer<QLabel> second = new QLabel(QStringLiteral("second"));
  OverlayManager::injectOverlay(dialog, OverlayKey::clean);
  OverlayManager::injectOverlay(second, OverlayKey::clean);
  // The rejected second view is deleted, while the first stays visible under the key.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(second.isNull());
  ASSERT_FALSE(dialog.isNull());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(OverlayManager::isShown(OverlayKey::clean));

  // Other keys are independent; removing deletes the view and frees the key.
  OverlayManager::injectOverlay(new QLabel, OverlayKey::share);
  EXPECT_TRUE(OverlayManager::hasOverlay(OverlayKey::share));
  OverlayManager::removeOverlay(OverlayKey::clean);
  OverlayManager::removeOverlay(OverlayKey::clean);  // unused key: ignored
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog.isNull());
  EXPECT_FALSE(OverlayManager::hasOverlay(OverlayKey::clean));
  EXPECT_TRUE(OverlayManager::hasOverlay(OverlayKey::share));
}

TEST_F(OverlayManagerTest, TheMiniPlayerHidesAndShowsOnTop) {
  Navigator::setRoot(navigator);
  OverlayHost* host = OverlayHost::of(navigator);
  QPushButton* card = nullptr;
  // The last argument starts the view hidden: the key is taken although nothing is shown.
  OverlayManager::injectOverlay(miniPlayer(&card), OverlayKey::music, false);
  EXPECT_TRUE(OverlayManager::hasOverlay(OverlayKey::music));
  EXPECT_FALSE(OverlayManager::isShown(OverlayKey::music));
  EXPECT_FALSE(card->isVisible());

  // Placed after the player, so show has to raise the player above it; the last layer is the
  // topmost.
  OverlayManager::injectOverlay(new QLabel(QStringLiteral("poster")), OverlayKey::share);
  OverlayManager::show();
  EXPECT_TRUE(OverlayManager::isShown(OverlayKey::music));
  EXPECT_TRUE(card->isVisible());
  ASSERT_FALSE(host->layers().isEmpty());
  EXPECT_TRUE(host->layers().last()->isAncestorOf(card));
  // Recorded so that a second layer for the same view, added by the repeated show, would be
  // noticed.
  const qsizetype layers = host->layers().size();
  OverlayManager::show();  // already shown: nothing
  EXPECT_EQ(host->layers().size(), layers);

  OverlayManager::hide();
  EXPECT_FALSE(OverlayManager::isShown(OverlayKey::music));
  EXPECT_TRUE(OverlayManager::hasOverlay(OverlayKey::music));
  EXPECT_FALSE(card->isVisible());
  OverlayManager::hide();  // already hidden: nothing
  EXPECT_TRUE(OverlayManager::hasOverlay(OverlayKey::music));

  // Forgotten while hidden: show does nothing and the key takes a new view.
  OverlayManager::removeOverlay(OverlayKey::music);
  OverlayManager::show();
  EXPECT_FALSE(OverlayManager::hasOverlay(OverlayKey::music));
  // Without the third argument a view is shown at once.
  OverlayManager::injectOverlay(new QLabel, OverlayKey::music);
  EXPECT_TRUE(OverlayManager::isShown(OverlayKey::music));
}

TEST_F(OverlayManagerTest, HideAndShowWithoutAMiniPlayerDoNothing) {
  Navigator::setRoot(navigator);
  OverlayManager::injectOverlay(new QLabel, OverlayKey::clean);
  // hide and show act on the music key alone, so the view under clean must stay as it is.
  OverlayManager::hide();
  OverlayManager::show();
  EXPECT_TRUE(OverlayManager::isShown(OverlayKey::clean));
  EXPECT_FALSE(OverlayManager::hasOverlay(OverlayKey::music));
}

TEST_F(OverlayManagerTest, AFloatingViewTakesPointersOnlyWhereItsContentIs) {
  Navigator::setRoot(navigator);
  QPushButton* card = nullptr;
  OverlayManager::injectOverlay(miniPlayer(&card), OverlayKey::music);
  int cardClicks = 0;
  QObject::connect(card, &QPushButton::clicked, [&] { ++cardClicks; });
  // Lets pending layout and show events run, so that the click positions match the final geometry.
  QCoreApplication::processEvents();

  // Well away from the card, which starts at 275, 700 within its view, so the click must pass
  // through the floating view to the page button.
  clickAt(QPoint(100, 100));
  EXPECT_EQ(pageClicks, 1);
  // The card's position is relative to its view, so it is mapped to window coordinates before
  // clicking.
  clickAt(card->mapTo(&window, card->rect().center()));
  EXPECT_EQ(cardClicks, 1);
  EXPECT_EQ(pageClicks, 1);

  // A view that fills its area (the loading overlay) blocks the page everywhere.
  OverlayManager::injectOverlay(new QLabel(QStringLiteral("clearing")), OverlayKey::clean);
  QCoreApplication::processEvents();
  // The same point that reached the page before is now covered, so the count stays at 1.
  clickAt(QPoint(100, 100));
  EXPECT_EQ(pageClicks, 1);

  // The entries follow the window's size.
  window.resize(500, 900);
  QCoreApplication::processEvents();
  // Both entries, the floating one and the filling one, must span the whole window after the
  // resize.
  for (QWidget* layer : OverlayHost::of(navigator)->layers()) EXPECT_EQ(layer->size(), QSize(500, 900));
}

}  // namespace
