/*
 * Checks how the reader settings travel between a JSON text, the key-value store, a live notifier
 * and the menu that shows them. The first two tests run the text conversion alone, with no store
 * behind it. The fixture tests need the storage service started first: they load a value, hand it
 * to the notifier, change it there or through menu tiles, and read the raw text or the menu's
 * marks back. The last test paints one card into an image and measures its ink.
 */
#include "common/utils/turn/setting/setting_storage.h"

#include "common/services/storage_service.h"
#include "common/utils/turn/setting/e_read_setting_menu.h"
#include "common/utils/turn/setting/setting_notifier_widget.h"
#include "support/async.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainterPath>
#include <QSignalSpy>
#include <cmath>
#include "platform/services.h"

namespace {

// The comparison is on raw text, so key order and the ".0" of a whole font size are part of the
// stored form. The default colour 0xFFFFE0B2 appears as the unsigned decimal 4294959282.
TEST(SettingStorage, StoredFormLetterForLetter) {
  EXPECT_EQ(SettingStorage{}.toJson(), QStringLiteral(R"({"color":4294959282,"fontSize":20.0,"turnPagesWay":2})"));
  EXPECT_EQ((SettingStorage{0xFFFFFFFF, 18, 0}).toJson(),
            QStringLiteral(R"({"color":4294967295,"fontSize":18.0,"turnPagesWay":0})"));
}

// One bad or absent field rejects the whole object. Key order is free and fontSize may be the
// integer 19, yet turnPagesWay refuses 1.0 as well as the out-of-range 3 and -1.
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
  // Reads the text under the key without parsing it, so a test can tell an unwritten store from
  // one that holds the defaults.
  static QString stored() { return StorageService::to().getString(SettingStorageManager::kKey); }
};

TEST_F(SettingsOnDisk, DefaultsThenWritesOnlyRealChanges) {
  EXPECT_EQ(SettingStorageManager::load(), SettingStorage{});
  SettingNotifierWidget settings(SettingStorageManager::load());
  QSignalSpy changed(&settings, &SettingNotifierWidget::changed);

  // An absent argument leaves its field alone. Both calls pass values equal to the defaults, so
  // neither may signal or write.
  settings.update(std::nullopt, 20.0, std::nullopt);
  settings.update(QColor::fromRgba(0xFFFFE0B2), std::nullopt, 2);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_TRUE(stored().isEmpty()) << "nothing changed, nothing written";

  settings.update(QColor(Qt::white), std::nullopt, std::nullopt);
  EXPECT_EQ(changed.count(), 1);
  ASSERT_TRUE(testing_support::spinUntil([] { return !stored().isEmpty(); }));
  EXPECT_EQ(stored(), QStringLiteral(R"({"color":4294967295,"fontSize":20.0,"turnPagesWay":2})"));

  settings.update(std::nullopt, 18.0, 0);
  // The store already holds text from the white update, so waiting for non-empty would pass at
  // once on the old value; "18.0" appears only with the new one.
  ASSERT_TRUE(testing_support::spinUntil([] { return stored().contains(QStringLiteral("18.0")); }));
  EXPECT_EQ(SettingStorageManager::load(), (SettingStorage{0xFFFFFFFF, 18, 0}));
}

TEST_F(SettingsOnDisk, AnUnreadableStoreFallsBackToTheDefaults) {
  testing_support::await(StorageService::to().setString(SettingStorageManager::kKey, QStringLiteral("{\"color\":1}")));
  EXPECT_EQ(SettingStorageManager::load(), SettingStorage{});
  // Complete and well formed except for way 7, which costs the valid white and 18 too: the result
  // is the full defaults, not a mix.
  testing_support::await(StorageService::to().setString(
      SettingStorageManager::kKey, QStringLiteral(R"({"color":4294967295,"fontSize":18.0,"turnPagesWay":7})")));
  EXPECT_EQ(SettingStorageManager::load(), SettingStorage{});
}

}  // namespace

namespace {

// The menu's tiles are made once; a tap moves the marks to the live values.
TEST_F(SettingsOnDisk, TheMenuMarksTheLiveValuesOnTheSameTiles) {
  SettingNotifierWidget settings(SettingStorageManager::load());
  EReadSettingMenu menu(&settings);
  const QList<SettingCard*> tiles = menu.findChildren<SettingCard*>();
  ASSERT_EQ(tiles.size(), 9);
  const auto marked = [&] {
    QStringList texts;
    // Searches the menu afresh instead of using the earlier list, so a tile made after the tap
    // would show up here.
    for (SettingCard* tile : menu.findChildren<SettingCard*>()) {
      // Colour tiles carry no text, so a fixed word stands in for them: the list proves that one
      // is marked, not which.
      if (tile->selected()) texts << (tile->text().isEmpty() ? QStringLiteral("colour") : tile->text());
    }
    return texts;
  };
  EXPECT_EQ(marked(), (QStringList{QStringLiteral("20"), QStringLiteral("colour"), QStringLiteral("下拉")}));

  const auto tileOf = [&](const QString& text) {
    for (SettingCard* tile : tiles) {
      if (tile->text() == text) return tile;
    }
    // The cast keeps both returns of the lambda at one type; a bare nullptr would break the
    // deduction.
    return static_cast<SettingCard*>(nullptr);
  };
  ASSERT_NE(tileOf(QStringLiteral("18")), nullptr);
  tileOf(QStringLiteral("18"))->click();
  tileOf(QStringLiteral("覆盖"))->click();
  EXPECT_EQ(settings.fontSize(), 18);
  EXPECT_EQ(settings.turnPagesWay(), 0);
  EXPECT_EQ(menu.findChildren<SettingCard*>(), tiles) << "no tile made again";
  EXPECT_EQ(marked(), (QStringList{QStringLiteral("18"), QStringLiteral("colour"), QStringLiteral("覆盖")}));
}

// A card that cannot be taken shows its label whole beside its red mark: the ink of
// the two never meets.
TEST(SettingCardLook, AProhibitedCardWearsItsMarkBesideItsLabel) {
  SettingCard card(QStringLiteral("双页"), QColor(0xFF, 0xF9, 0xF9, 0xF9), false, true);
  QImage shown(card.size(), QImage::Format_ARGB32);
  shown.fill(Qt::white);
  card.render(&shown);
  QRect red, dark;
  // Inside the red border, which follows the tile's rounded corners.
  QPainterPath inside;
  inside.addRoundedRect(QRectF(card.rect()).adjusted(3, 3, -3, -3), 7, 7);
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      if (!inside.contains(QPointF(x + 0.5, y + 0.5))) continue;
      const QColor c = shown.pixelColor(x, y);
      // Pale edge pixels count as neither ink: half red over white is about (255, 128, 128) and
      // fails the 110 limit. Pure red has lightness 127, so it is not taken for label ink either.
      if (c.red() > 160 && c.green() < 110 && c.blue() < 110) red |= QRect(x, y, 1, 1);
      if (c.lightness() < 90 && std::abs(c.red() - c.green()) < 40) dark |= QRect(x, y, 1, 1);
    }
  }
  // An empty rectangle intersects nothing, so without these two checks a card with no ink would
  // pass the overlap test.
  ASSERT_FALSE(red.isEmpty()) << "the mark";
  ASSERT_FALSE(dark.isEmpty()) << "the label";
  EXPECT_FALSE(red.intersects(dark)) << "mark " << red.x() << "," << red.y() << " " << red.width() << "x"
                                     << red.height() << " over label " << dark.x() << "," << dark.y() << " "
                                     << dark.width() << "x" << dark.height();
  EXPECT_GE(dark.width(), 16) << "both characters of the label";
}

}  // namespace
