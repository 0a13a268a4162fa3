// The settings page against the sample service and a real database: its rows,
// the cache row (measured off the interface thread, cleared of what can be
// fetched again), signing out, deleting the account and choosing a language.

#include "pages/setting/settings.h"
#include "canned.h"
#include "common/utils/tools/overlay_manager.h"
#include "common/values/i18n/translation.h"
#include "common/widgets/back_app_bar.h"
#include "common/widgets/my_cupertino_dialog.h"
#include "data/modle/interface_cache.h"
#include "data/modle/local_book.h"
#include "data/service/database/database_service.h"
#include "data/service/database/local_database.h"
#include "pages/download/download_ctrl.h"
#include "pages/local/import_ctrl.h"
#include "pages/mine/store_fixture.h"
#include "pages/setting/clear_cache_widget.h"
#include "pages/setting/setting_language_page.h"
#include "platform/file_utils.h"
#include "support/tips.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using testing_support::await;
using testing_support::spinUntil;

// Makes the missing parent folders first, since QFile does not. A failed ASSERT leaves this helper
// but not the test that called it. The file is closed, and its bytes written out, when `file` goes
// out of scope.
void writeFile(const QString& path, qint64 bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(bytes, 'x'));
}

// Each test runs with the database open, the window shown and a base page on the navigator, so
// closing a page under test uncovers another one instead of an empty stack.
class SettingsTest : public store_testing::StoreTest {
 protected:
  void SetUp() override {
    // A temporary folder of this test's own: other tests use theirs meanwhile.
    ASSERT_TRUE(tmp.isValid());
    // The variable belongs to the whole process, so the old value is kept for TearDown. It is
    // replaced before the base set-up, so that code too runs with the new folder.
    savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    StoreTest::SetUp();
    await(LocalDatabase::init());
    window->show();
    // A plain page beneath, as the shell is in the client.
    navigator->push({QStringLiteral("/base"), [](const platform::Route&) { return new QWidget; }, nullptr});
  }
  void TearDown() override {
    // Undoes SetUp in reverse: requests still under way finish first, so that their answers do not
    // meet a closed database, and the database closes before the base fixture goes.
    settleRequests();
    await(LocalDatabase::close());
    StoreTest::TearDown();
    qputenv("TMPDIR", savedTmp);
  }
  QTemporaryDir tmp;
  QByteArray savedTmp;
  // Pushes a new page on each call. The cast answers null if the page on top is not a Settings,
  // and a pointer from an earlier call should not be used after that page is popped.
  Settings* open(bool ifPaid = true) {
    navigator->push({QStringLiteral("Settings"),
                     [ifPaid](const platform::Route&) {
                       return new Settings(UserService::to(), ConfigService::to(), nullptr, ifPaid);
                     },
                     nullptr});
    return qobject_cast<Settings*>(navigator->current()->page());
  }
  bool settingsShown() const { return navigator->current()->name() == QStringLiteral("Settings"); }
  bool measured(ClearCacheWidget* row) {
    // The spy is connected before measure() starts, so an answer sent during the call is counted
    // too. False means that no answer came within five seconds.
    QSignalSpy spy(row, &ClearCacheWidget::measured);
    row->measure();
    // A quick measurement may answer before the wait begins.
    return !spy.isEmpty() || spy.wait(5000);
  }
};

TEST_F(SettingsTest, TheAutoPurchaseRowShowsOnlyForPaidPagesAndTheRowsKeepTheirOrder) {
  EXPECT_EQ(open(false)->rowTitles(),
            QStringList({"隐私协议", "用户协议", "联系方式", "清除缓存", "退出登录", "注销", "语言", "版本:"}));
  navigator->pop();
  // The paid page has the purchase row ahead of the eight listed above.
  Settings* paid = open(true);
  EXPECT_EQ(paid->rowTitles().first(), QStringLiteral("自动购买章节"));
  // The setting is compared with its own earlier value, so the test does not depend on the
  // default.
  const bool before = ConfigService::to().autoPurchases();
  QTest::mouseClick(reinterpret_cast<QWidget*>(paid->autoPaySwitch()), Qt::LeftButton);
  EXPECT_EQ(ConfigService::to().autoPurchases(), !before);
}

TEST_F(SettingsTest, TheCacheRowMeasuresTheTemporaryFolderAndIgnoresTapsWhileItIsEmpty) {
  Settings* page = open();
  ClearCacheWidget* row = page->cacheRow();
  ASSERT_TRUE(measured(row));
  // Nothing has been written to this test's folder yet, and an empty folder shows a blank label
  // instead of a zero size.
  EXPECT_EQ(row->size(), 0);
  EXPECT_EQ(row->sizeLabel()->text(), QString());
  // The stored row is the witness: with a measured size of 0, clear() must return without touching
  // the database, so the count stays 1 and no overlay appears.
  await(DatabaseService::insert(InterfaceCache{}));
  await(row->clear());
  EXPECT_EQ(await(DatabaseService::count(InterfaceCache{})), 1);
  EXPECT_FALSE(OverlayManager::hasOverlay(OverlayKey::clean));

  // One file lies in a subfolder, so the measurement has to go down into it: 2097152 + 1048576 =
  // 3145728 bytes, which is 3 x 1024 x 1024 and reads "3.00 M".
  writeFile(FileUtils::tempDirectory() + "/images/a.bin", 2 * 1024 * 1024);
  writeFile(FileUtils::tempDirectory() + "/b.bin", 1024 * 1024);
  ASSERT_TRUE(measured(row));
  EXPECT_EQ(row->sizeLabel()->text(), QStringLiteral("3.00 M"));
}

TEST_F(SettingsTest, ClearingEmptiesTheResponseCacheAndTemporaryFilesButKeepsTheLibraryAndFolders) {
  writeFile(FileUtils::tempDirectory() + "/images/a.bin", 4096);
  // One row of each kind is stored: the cached response can be fetched again and must go, while
  // the imported book must stay.
  await(DatabaseService::insert(InterfaceCache{}));
  LocalBook book;
  book.bookId = QStringLiteral("imported");
  await(DatabaseService::insert(book));
  Settings* page = open();
  ClearCacheWidget* row = page->cacheRow();
  ASSERT_TRUE(measured(row));
  platform::Clock::setScale(1000);
  QSignalSpy cleared(row, &ClearCacheWidget::cleared);
  TaskCenter& downloads = DownloadCtrl::getInstance().center();
  TaskCenter& imports = ImportCtrl::getInstance().center();
  // Connected before clear() begins, so that no resume is missed and the totals below can be
  // checked for exactly one each.
  QSignalSpy downloadsResumed(&downloads, &TaskCenter::resumed);
  QSignalSpy importsResumed(&imports, &TaskCenter::resumed);
  // Both engines hold still while it clears, and go on only after it.
  bool clearedBeforeResume = false;
  // Looks at the disk at the very moment the downloads resume. If the file were still there the
  // flag would stay false, which the final state alone could not reveal.
  QObject::connect(&downloads, &TaskCenter::resumed, row,
                   [&] { clearedBeforeResume = !QFile::exists(FileUtils::tempDirectory() + "/images/a.bin"); });
  // Kept, not awaited, so that the state in the middle of clearing can be seen. The call has
  // already put up the overlay when it returns.
  auto clearing = row->clear();
  EXPECT_TRUE(OverlayManager::hasOverlay(OverlayKey::clean));
  // Clearing may already be over here, and then the engines run again, so the pause is checked
  // only while it lasts.
  if (row->isClearing()) {
    EXPECT_TRUE(downloads.isPaused());
    EXPECT_TRUE(imports.isPaused());
  }
  await(std::move(clearing));
  EXPECT_TRUE(clearedBeforeResume);
  EXPECT_EQ(cleared.size(), 1);
  EXPECT_FALSE(downloads.isPaused());
  EXPECT_FALSE(imports.isPaused());
  EXPECT_EQ(downloadsResumed.size(), 1);
  EXPECT_EQ(importsResumed.size(), 1);
  EXPECT_EQ(await(DatabaseService::count(InterfaceCache{})), 0);
  EXPECT_EQ(await(DatabaseService::count(LocalBook{})), 1);
  EXPECT_FALSE(QFile::exists(FileUtils::tempDirectory() + "/images/a.bin"));
  // The file is gone but the folder that held it remains.
  EXPECT_TRUE(QDir(FileUtils::tempDirectory() + "/images").exists());
  // The overlay may go a little after the task ends, so this is polled.
  EXPECT_TRUE(spinUntil([] { return !OverlayManager::hasOverlay(OverlayKey::clean); }));
  // The size is measured afresh, so the 0 comes from the disk and not from a value the row
  // remembered.
  ASSERT_TRUE(measured(row));
  EXPECT_EQ(row->size(), 0);
}

TEST_F(SettingsTest, SigningOutForgetsTheUserAndLeavesTheSettingsPage) {
  signIn();
  Settings* page = open();
  await(page->signOut());
  EXPECT_FALSE(UserService::hasToken());
  EXPECT_FALSE(UserService::to().isLogin());
  // The page may leave after signOut() has finished, so the navigator is polled.
  EXPECT_TRUE(spinUntil([&] { return !settingsShown(); }));
}

TEST_F(SettingsTest, ARefusedDeletionIsReportedAndKeepsThePageAConfirmedOneLeavesIt) {
  // `answer` replaces the service's reply, and without one the sample service answers for itself.
  // `asked` is whether a request must go out, which cancelling prevents.
  const struct {
    const char* name;
    bool confirm;
    std::optional<sample::CannedAnswer> answer;
    bool leaves;
    bool asked;
  } cases[] = {
      {"cancelled", false, std::nullopt, false, false},
      {"refused", true, sample::canned::code(500), false, true},
      {"deleted", true, std::nullopt, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is emptied for each case, or a request from the case before would count for this
    // one.
    service.clearLog();
    if (c.answer) service.setAnswer("/portal/deleteAccount", *c.answer);
    // The case that really deletes signs in with a number of its own, so the account used by the
    // other cases is left alone.
    signIn(c.confirm && !c.answer ? "13900000001" : "13800000000");
    Settings* page = open();
    // The task waits for the dialog's answer, so awaiting it before a button is clicked would
    // never end.
    auto deleting = page->deleteAccount();
    auto* dialog = window->findChild<MyCupertinoDialog*>();
    ASSERT_TRUE(spinUntil([&] { return (dialog = window->findChild<MyCupertinoDialog*>()) != nullptr; }));
    (c.confirm ? dialog->confirmButton() : dialog->cancelButton())->click();
    await(std::move(deleting));
    EXPECT_EQ(!service.requestsTo("/portal/deleteAccount").empty(), c.asked);
    // Where the page must leave, this waits for it to go. Where it must stay, the condition
    // already holds on the first look.
    EXPECT_TRUE(spinUntil([&] { return settingsShown() != c.leaves; }));
    if (c.answer) {
      EXPECT_EQ(testing_support::latestTip(window.get())->first, QStringLiteral("注销失败"));
    }
    // Takes away a page that stayed, so the next case again opens over the base page, and the
    // canned reply is dropped with it.
    if (settingsShown()) navigator->pop();
    service.clearAnswers();
  }
}

TEST_F(SettingsTest, ChoosingTheBuiltInLanguageWithNothingStoredMarksStoresAndCloses) {
  // Awaited first, because the instance() calls below need the translation to be ready.
  await(Translation::getInstance());
  Translation::instance()->markLanguage(QString(), true);
  navigator->push(
      {QStringLiteral("Languages"), [](const platform::Route&) { return new SettingLanguagePage; }, nullptr});
  auto* page = qobject_cast<SettingLanguagePage*>(navigator->current()->page());
  ASSERT_FALSE(page->rowNames().isEmpty());
  const QString builtIn = page->rowNames().first();
  EXPECT_TRUE(Translation::instance()->languages().first().isSelect);
  page->choose(builtIn);
  EXPECT_EQ(Translation::geCurrenttLanguage()->name, builtIn);
  EXPECT_NE(navigator->current()->name(), QStringLiteral("Languages"));
}

// Chosen on the language page, English turns the settings page beneath at once, as
// soon as the service's tables are in; the rows keep their order and their actions.
TEST_F(SettingsTest, ChoosingEnglishTurnsTheSettingsPageBeneathAtOnce) {
  Translation* translation = await(Translation::getInstance());
  // The translation outlives this test, so Chinese is put back on every way out, a failed ASSERT
  // included.
  const auto back = qScopeGuard([translation] {
    translation->setLocale({QStringLiteral("zh"), QStringLiteral("CN")});
  });
  translation->setLocale({QStringLiteral("zh"), QStringLiteral("CN")});
  Settings* settings = open(false);
  // The same bar is read before and after the choice, so its label has to change in place.
  auto* bar = settings->findChild<BackAppBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->titleLabel()->text(), QStringLiteral("设置"));
  navigator->push(
      {QStringLiteral("Languages"), [](const platform::Route&) { return new SettingLanguagePage; }, nullptr});
  auto* page = qobject_cast<SettingLanguagePage*>(navigator->current()->page());
  // The names are polled because the list of languages may arrive after the page opens.
  ASSERT_TRUE(spinUntil([&] { return page->rowNames().contains(QStringLiteral("English")); }));
  page->choose(QStringLiteral("English"));
  ASSERT_TRUE(spinUntil([&] { return translation->locale().name() == QStringLiteral("en_US"); }));
  // Choosing has closed the language page, and the very same Settings object is on top again, not
  // a new one built in English.
  ASSERT_EQ(navigator->current()->page(), settings);
  EXPECT_EQ(bar->titleLabel()->text(), QStringLiteral("Settings"));
  EXPECT_EQ(settings->rowTitles(), QStringList({"Privacy policy", "User agreement", "Contact", "Clear cache",
                                                "Sign out", "Delete account", "Language", "Version:"}));
  // The titles above come from the page's own list, so the labels a user would see are read as
  // well. isVisibleTo() leaves out those hidden within the page.
  QStringList shown;
  for (const QLabel* label : settings->findChildren<QLabel*>())
    if (label->isVisibleTo(settings)) shown << label->text();
  for (const char* text : {"Clear cache", "Sign out", "Language"})
    EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text << " in " << shown.join(u'|').toStdString();
  // The row found by its new title still does its own work.
  QWidget* language = settings->row(QStringLiteral("Language"));
  ASSERT_NE(language, nullptr);
  QTest::mouseClick(language, Qt::LeftButton, {}, language->rect().center());
  EXPECT_NE(qobject_cast<SettingLanguagePage*>(navigator->current()->page()), nullptr);
}

}  // namespace
