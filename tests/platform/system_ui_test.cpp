/*
 * Checks the state of the system bars and the screen orientation, and which changes are signalled.
 * The cases share one instance that lives as long as the process, so what one of them sets is seen
 * by the next: the first reads the starting state, and the second resets what it changed. Signal
 * spies count the emissions and keep their arguments.
 */
#include "platform/system_ui.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

using platform::DeviceOrientation;
using platform::SystemUi;

TEST(SystemUi, StartsWithBothBarsInPortraitWithEveryOrientationAllowed) {
  const SystemUi& ui = SystemUi::instance();
  EXPECT_EQ(ui.bars(), platform::SystemBars::topAndBottom);
  EXPECT_EQ(ui.orientation(), platform::Orientation::portrait);
  EXPECT_EQ(ui.deviceOrientation(), DeviceOrientation::portraitUp);
  EXPECT_TRUE(ui.preferredOrientations().isEmpty());
}

TEST(SystemUi, TurnsToTheFirstAllowedOrientationWhenTheCurrentOneIsNoLongerAllowed) {
  SystemUi& ui = SystemUi::instance();
  QSignalSpy turned(&ui, &SystemUi::orientationChanged);
  QSignalSpy allowed(&ui, &SystemUi::preferredOrientationsChanged);

  // The list changes, and this is signalled, but the current orientation is in it, so nothing
  // turns.
  ui.setPreferredOrientations({DeviceOrientation::portraitUp});
  EXPECT_EQ(turned.count(), 0) << "already portrait up";
  EXPECT_EQ(allowed.count(), 1);

  // The order of the list matters: its first entry, landscapeRight, is the one turned to.
  ui.setPreferredOrientations({DeviceOrientation::landscapeRight, DeviceOrientation::landscapeLeft});
  EXPECT_EQ(ui.deviceOrientation(), DeviceOrientation::landscapeRight);
  EXPECT_EQ(ui.orientation(), platform::Orientation::landscape);
  ASSERT_EQ(turned.count(), 1);
  EXPECT_EQ(turned.at(0).at(0).value<DeviceOrientation>(), DeviceOrientation::landscapeRight);

  ui.setPreferredOrientations({});  // everything allowed: the screen stays where it is
  EXPECT_EQ(ui.orientation(), platform::Orientation::landscape);
  EXPECT_EQ(turned.count(), 1);

  // Returns from landscape to portrait up, so that the shared instance does not stay turned.
  ui.reset();
  EXPECT_EQ(ui.deviceOrientation(), DeviceOrientation::portraitUp);
  EXPECT_EQ(ui.bars(), platform::SystemBars::topAndBottom);
}

TEST(SystemUi, ReportsOnlyRealChangesOfTheBars) {
  SystemUi& ui = SystemUi::instance();
  QSignalSpy changed(&ui, &SystemUi::barsChanged);
  // Both bars are showing already, so setting them again sends nothing.
  ui.setBars(platform::SystemBars::topAndBottom);
  EXPECT_EQ(changed.count(), 0);
  ui.setBars(platform::SystemBars::none);
  ui.setBars(platform::SystemBars::none);
  ui.setBars(platform::SystemBars::top);
  // Three calls but two signals: none, then top; the repeated none is silent.
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(changed.at(0).at(0).value<platform::SystemBars>(), platform::SystemBars::none);
  EXPECT_EQ(changed.at(1).at(0).value<platform::SystemBars>(), platform::SystemBars::top);
}

}  // namespace
