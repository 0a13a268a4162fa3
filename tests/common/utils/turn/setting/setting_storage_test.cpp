#include "common/utils/turn/setting/setting_storage.h"

#include "common/services/storage_service.h"
#include "common/utils/turn/setting/setting_notifier_widget.h"
#include "support/async.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include "platform/services.h"

namespace {

TEST(SettingStorage, StoredFormLetterForLetter) {
  EXPECT_EQ(SettingStorage{}.toJson(), QStringLiteral(R"({"color":4294959282,"fontSize":20.0,"turnPagesWay":2})"));
  EXPECT_EQ((SettingStorage{0xFFFFFFFF, 18, 0}).toJson(),
            QStringLiteral(R"({"color":4294967295,"fontSize":18.0,"turnPagesWay":0})"));
}

TEST(SettingStorage, ReadsOnlyTheWholeObject) {
  struct Case {
    const char* text;
    std::optional<SettingStorage> read;
  };
  const Case cases[] = {
      {R"({"color":4294967295,"fontSize":18.0,"turnPagesWay":1})", SettingStorage{0xFFFFFFFF, 18, 1}},
      {R"({"turnPagesWay":0,"fontSize":19,"color":4294959282})", SettingStorage{0xFFFFE0B2, 19, 0}},
      {R"({"color":4294967295,"fontSize":18.0})", std::nullopt},
      {R"({"color":"white","fontSize":18.0,"turnPagesWay":1})", std::nullopt},
      {R"({"color":4294967295,"fontSize":18.0,"turnPagesWay":1.0})", std::nullopt},
      {R"({"color":4294967295,"fontSize":18.0,"turnPagesWay":3})", std::nullopt},
      {R"({"color":4294967295,"fontSize":18.0,"turnPagesWay":-1})", std::nullopt},
      {R"({"color":-5,"fontSize":18.0,"turnPagesWay":1})", std::nullopt},
      {R"({"color":4294967295,"fontSize":0,"turnPagesWay":1})", std::nullopt},
      {R"([1,2,3])", std::nullopt},
      {"not json", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SettingStorage::fromJson(QString::fromUtf8(c.text)), c.read) << c.text;
}

class SettingsOnDisk : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::await(StorageService::init()); }
  void TearDown() override { platform::Services::reset(); }
  static QString stored() { return StorageService::to().getString(SettingStorageManager::kKey); }
};

TEST_F(SettingsOnDisk, DefaultsThenWritesOnlyRealChanges) {
  EXPECT_EQ(SettingStorageManager::load(), SettingStorage{});
  SettingNotifierWidget settings(SettingStorageManager::load());
  QSignalSpy changed(&settings, &SettingNotifierWidget::changed);

  settings.update(std::nullopt, 20.0, std::nullopt);
  settings.update(QColor::fromRgba(0xFFFFE0B2), std::nullopt, 2);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_TRUE(stored().isEmpty()) << "nothing changed, nothing written";

  settings.update(QColor(Qt::white), std::nullopt, std::nullopt);
  EXPECT_EQ(changed.count(), 1);
  ASSERT_TRUE(testing_support::spinUntil([] { return !stored().isEmpty(); }));
  EXPECT_EQ(stored(), QStringLiteral(R"({"color":4294967295,"fontSize":20.0,"turnPagesWay":2})"));

  settings.update(std::nullopt, 18.0, 0);
  ASSERT_TRUE(testing_support::spinUntil([] { return stored().contains(QStringLiteral("18.0")); }));
  EXPECT_EQ(SettingStorageManager::load(), (SettingStorage{0xFFFFFFFF, 18, 0}));
}

TEST_F(SettingsOnDisk, AnUnreadableStoreFallsBackToTheDefaults) {
  testing_support::await(StorageService::to().setString(SettingStorageManager::kKey, QStringLiteral("{\"color\":1}")));
  EXPECT_EQ(SettingStorageManager::load(), SettingStorage{});
  testing_support::await(StorageService::to().setString(
      SettingStorageManager::kKey, QStringLiteral(R"({"color":4294967295,"fontSize":18.0,"turnPagesWay":7})")));
  EXPECT_EQ(SettingStorageManager::load(), SettingStorage{});
}

}  // namespace
