// The comic settings in the preferences: defaults until the first change, the
// stored text, a change of direction turning the screen, unreadable texts.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "common/services/storage_service.h"
#include "common/utils/tools/screen_orientation.h"
#include "pages/comic/setting/comic_setting_storage.h"
#include "platform/system_ui.h"
#include "support/async.h"

namespace {

using comic::ComicSettingStorage;
using comic::SettingStorage;
using testing_support::await;

// Each test writes to preferences in its own temporary folder. The settings cache is static and
// outlives a test, so it is dropped before and after each one.
class ComicSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage = std::make_unique<StorageService>(dir.path());
    ComicSettingStorage::resetCache();
    platform::SystemUi::instance().reset();
  }
  void TearDown() override { ComicSettingStorage::resetCache(); }
  QString stored() const { return storage->getString(StorageKeys::kComicSettingStorage); }

  QTemporaryDir dir;
  std::unique_ptr<StorageService> storage;
};

TEST_F(ComicSettingsTest, DefaultsUntilTheFirstChangeThenTheStoredText) {
  EXPECT_EQ(ComicSettingStorage::load(*storage), (SettingStorage{0, 0, 0}));
  EXPECT_FALSE(storage->containsKey(StorageKeys::kComicSettingStorage));
  // The arguments run direction, single, turnPagesWay, while SettingStorage runs single,
  // direction, turnPagesWay. A nullopt leaves that member as it was, so this call changes single
  // alone.
  await(ComicSettingStorage::set(*storage, std::nullopt, 1, std::nullopt));
  EXPECT_EQ(stored(), R"({"single":1,"direction":0,"turnPagesWay":0})");
  await(ComicSettingStorage::set(*storage, std::nullopt, std::nullopt, 1));
  EXPECT_EQ(stored(), R"({"single":1,"direction":0,"turnPagesWay":1})");
  EXPECT_EQ(ComicSettingStorage::load(*storage), (SettingStorage{1, 0, 1}));
  // A later run reads what was written.
  ComicSettingStorage::resetCache();
  EXPECT_EQ(ComicSettingStorage::load(*storage), (SettingStorage{1, 0, 1}));
}

TEST_F(ComicSettingsTest, ADirectionIsStoredAndTurnsTheScreen) {
  // Checked before the first change, so that the landscape found later can only come from storing
  // direction 1.
  ASSERT_EQ(ScreenOrientation::getOrientation(), platform::Orientation::portrait);
  await(ComicSettingStorage::set(*storage, 1, std::nullopt, std::nullopt));
  EXPECT_EQ(ComicSettingStorage::load(*storage).direction, 1);
  EXPECT_EQ(ScreenOrientation::getOrientation(), platform::Orientation::landscape);
  await(ComicSettingStorage::set(*storage, 0, std::nullopt, std::nullopt));
  EXPECT_EQ(ScreenOrientation::getOrientation(), platform::Orientation::portrait);
}

TEST_F(ComicSettingsTest, UnreadableTextsReadAsDefaultsMemberByMember) {
  // A member counts only as a whole number: the text "1" and the fraction 1.5 both read as 0,
  // while the good member beside them keeps its 1.
  const std::pair<const char*, SettingStorage> cases[] = {
      {"not json", {0, 0, 0}},
      {"[1,2,3]", {0, 0, 0}},
      {R"({"single":"1","direction":1})", {0, 1, 0}},
      {R"({"single":1.5,"turnPagesWay":1})", {0, 0, 1}},
  };
  for (const auto& [text, expected] : cases) {
    await(storage->setString(StorageKeys::kComicSettingStorage, text));
    // The text was written past ComicSettingStorage, so its cache has to go, or load could answer
    // with the values of the case before.
    ComicSettingStorage::resetCache();
    EXPECT_EQ(ComicSettingStorage::load(*storage), expected) << text;
  }
}

}  // namespace
