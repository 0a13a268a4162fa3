/*
 * Checks the small helpers that switch the system bars and turn the screen, by reading back the
 * state of the one SystemUi object they act on. Because that object is shared, it is reset before
 * and after each test. Rotation is observed both through the current orientation and through the
 * list of allowed ones.
 */
#include "common/utils/tools/screen_orientation.h"
#include "common/utils/tools/system_status_utils.h"
#include "platform/system_ui.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

using platform::DeviceOrientation;
using platform::Orientation;
using platform::SystemUi;

class SystemUiHelpers : public ::testing::Test {
 protected:
  void SetUp() override { SystemUi::instance().reset(); }
  void TearDown() override {
    // The registered source captures a local variable of its test by reference, so it must not
    // stay registered once that test has returned.
    ScreenOrientation::setStoredDirectionSource({});
    SystemUi::instance().reset();
  }
};

TEST_F(SystemUiHelpers, SystemStatusUtilsSwitchesTheBars) {
  const SystemUi& ui = SystemUi::instance();
  SystemStatusUtils::hide();
  EXPECT_EQ(ui.bars(), platform::SystemBars::none);
  SystemStatusUtils::show();
  EXPECT_EQ(ui.bars(), platform::SystemBars::top);
  SystemStatusUtils::showAll();
  EXPECT_EQ(ui.bars(), platform::SystemBars::topAndBottom);
  SystemStatusUtils::op(false);
  EXPECT_EQ(ui.bars(), platform::SystemBars::none);
  SystemStatusUtils::op(true);
  EXPECT_EQ(ui.bars(), platform::SystemBars::top);
}

TEST_F(SystemUiHelpers, RotateTurnsOnlyAwayFromTheCurrentOrientation) {
  SystemUi& ui = SystemUi::instance();
  ui.setPreferredOrientations({DeviceOrientation::portraitUp});  // as at start-up
  // The spy is attached after the start-up setting, so that change is not counted.
  QSignalSpy allowed(&ui, &SystemUi::preferredOrientationsChanged);

  ScreenOrientation::rotate(0);  // already portrait
  // A rotation to portrait would have widened the list to both portrait directions; no signal
  // means the start-up list was left alone.
  EXPECT_EQ(allowed.count(), 0);
  ScreenOrientation::rotate(7);  // no such direction
  EXPECT_EQ(allowed.count(), 0);

  ScreenOrientation::rotate(1);
  EXPECT_EQ(ScreenOrientation::getOrientation(), Orientation::landscape);
  EXPECT_EQ(ui.preferredOrientations(),
            (QList<DeviceOrientation>{DeviceOrientation::landscapeLeft, DeviceOrientation::landscapeRight}));
  EXPECT_EQ(allowed.count(), 1);

  ScreenOrientation::rotate(1);  // already landscape: nothing changes
  EXPECT_EQ(allowed.count(), 1);

  ScreenOrientation::rotate(0);
  EXPECT_EQ(ScreenOrientation::getOrientation(), Orientation::portrait);
  EXPECT_EQ(ui.preferredOrientations(),
            (QList<DeviceOrientation>{DeviceOrientation::portraitUp, DeviceOrientation::portraitDown}));
  EXPECT_EQ(allowed.count(), 2);
}

TEST_F(SystemUiHelpers, RestoreAppliesTheStoredComicDirection) {
  ScreenOrientation::restore();  // nothing registered: portrait
  EXPECT_EQ(ScreenOrientation::getOrientation(), Orientation::portrait);

  int stored = 1;
  // The source is asked on each restore, so changing the variable is enough to change the next
  // result.
  ScreenOrientation::setStoredDirectionSource([&] { return stored; });
  ScreenOrientation::restore();
  EXPECT_EQ(ScreenOrientation::getOrientation(), Orientation::landscape);

  stored = 0;
  ScreenOrientation::restore();
  EXPECT_EQ(ScreenOrientation::getOrientation(), Orientation::portrait);
}

}  // namespace
