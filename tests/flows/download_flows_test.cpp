// Offline reading as a person reaches it: a book's free chapters chosen on the
// download page and downloaded, then found in the download records and opened; locked
// chapters bought there and downloaded, also when the run is killed before the answer.

#include "catalogue.h"
#include "common/values/launch_options.h"
#include "data/modle/local_chatper.h"
#include "data/service/database/local_database.h"
#include "pages/comic/widgets/local_image.h"
#include "pages/download/download_botton.h"
#include "pages/download/download_controller.h"
#include "pages/download/download_select_page.h"
#include "platform/clock.h"
#include "support/async.h"
#include "support/flow/flow_fixture.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>

#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <future>

namespace {

using flow::containing;

class DownloadFlow : public flow::FlowTest {
 protected:
  QStringList downloadedChapters(const char* bookId) {
    QStringList ids;
    for (const DbRow& row : rows(QStringLiteral("SELECT chapter_id FROM local_chapter WHERE book_id = '%1' AND "
                                                "status = 3 ORDER BY sort")
                                     .arg(QString::fromUtf8(bookId))))
      ids << row.text("chapter_id").value_or(QString());
    return ids;
  }

  // `free`: the chapters that are free to whoever is signed in (or to nobody).
  void downloadTheComicAndOpenItsFirstChapter(const QStringList& free) {
    ASSERT_TRUE(openDownloadPage(sample::ids::kComicBook));
    ASSERT_TRUE(downloadFreeChapters());
    ASSERT_TRUE(me().waitUntil([&] { return downloadedChapters(sample::ids::kComicBook) == free; },
                               "the free chapters downloaded"));
    ASSERT_TRUE(openDownloadRecords());
    ASSERT_TRUE(me().waitFor(containing(QStringLiteral("已缓存%1章").arg(free.size()))));
    ASSERT_TRUE(me().click("星港漫游"));
    ASSERT_TRUE(me().click("第1章"));
    ASSERT_TRUE(me().waitForRoute("/read"));
    EXPECT_TRUE(me().waitFor("第1话 启航"));
    EXPECT_TRUE(me().waitUntil([this] { return localPageShown(); }, "the chapter's first page from its file"));
  }

  // Every chapter of the sample comic, in order.
  static QStringList comicChapters() { return {"100101", "100102", "100103", "100104", "100105", "100106"}; }
  std::size_t payments() const { return service.requestsTo("/portal/payment").size(); }
  int balanceAtService() {
    return service.catalogue().with([](sample::CatalogueData& d) { return d.userById(sample::ids::kUserId)->balance; });
  }
  // On the open download page: every chapter chosen, bought by chapter and confirmed.
  ::testing::AssertionResult buyEveryChapter() {
    auto* page = window()->findChild<DownloadSelectPage*>();
    if (!page) return ::testing::AssertionFailure() << "no download page is open";
    ::testing::AssertionResult step = me().click(flow::Target("全选").within(page->bar()));
    if (step) step = me().click(flow::Target("按章购买").within(page->bar()));
    if (step) step = me().waitFor(containing("您需要支付 80 漫币"));
    if (step) step = me().click("确认");
    return step;
  }

  // A page of the chapter read from its file is on screen.
  bool localPageShown() {
    for (const LocalImage* page : me().widgets<LocalImage>())
      if (page->face() == PagePicture::Face::image && me().sees(page)) return true;
    return false;
  }
};

TEST_F(DownloadFlow, FreeNovelChaptersDownloadSignedInAndOpenFromTheRecords) {
  ASSERT_NO_FATAL_FAILURE(start({.signedIn = true}));
  ASSERT_TRUE(openDownloadPage(sample::ids::kNovelBook));
  ASSERT_TRUE(downloadFreeChapters());
  const QStringList free{"200101", "200102", "200103"};
  ASSERT_TRUE(me().waitUntil([&] { return downloadedChapters(sample::ids::kNovelBook) == free; },
                             "the three free chapters downloaded"));

  ASSERT_TRUE(openDownloadRecords());
  ASSERT_TRUE(me().waitFor(containing("已缓存3章")));
  ASSERT_TRUE(me().click("青石记"));
  ASSERT_TRUE(me().click("第2章"));
  ASSERT_TRUE(me().waitForRoute("/read_book"));
  EXPECT_TRUE(me().waitFor("第二章 青石"));
  EXPECT_TRUE(me().waitUntil([this] { return me().findAll(containing("。")).size() >= 10; },
                             "the chapter's text read from its file"));
}

// A downloaded comic chapter opens from its files, signed in or not (signed out, the
// reader's rebuild while it laid itself out once freed the list under it).
TEST_F(DownloadFlow, FreeComicChaptersDownloadSignedInAndOpenFromTheRecords) {
  ASSERT_NO_FATAL_FAILURE(start({.signedIn = true}));
  ASSERT_NO_FATAL_FAILURE(downloadTheComicAndOpenItsFirstChapter({"100101", "100102", "100103", "100106"}));
  me().shot("offline-page");
}

TEST_F(DownloadFlow, FreeComicChaptersDownloadSignedOutAndOpenFromTheRecords) {
  ASSERT_NO_FATAL_FAILURE(start());
  // Signed out, chapter 3 is one to buy.
  ASSERT_NO_FATAL_FAILURE(downloadTheComicAndOpenItsFirstChapter({"100101", "100102", "100106"}));
}

// "按章购买" of every chapter while the service holds the answer: one payment, the bar's
// action rests meanwhile, and once bought every chosen chapter is downloaded.
TEST_F(DownloadFlow, APurchaseOnTheDownloadPageSendsOnePaymentAndDownloadsWhatWasChosen) {
  ASSERT_NO_FATAL_FAILURE(start({.signedIn = true}));
  ASSERT_TRUE(openDownloadPage(sample::ids::kComicBook));
  const double guards = platform::Clock::peerScale();
  platform::Clock::setPeerScale(0.01);
  service.setApiFault("/portal/payment", {sample::FaultKind::Hold});
  ASSERT_TRUE(buyEveryChapter());
  ASSERT_TRUE(me().waitUntil([this] { return payments() == 1; }, "the payment at the service"));
  auto* bar = window()->findChild<DownloadSelectPage*>()->bar();
  EXPECT_TRUE(me().waitUntil([bar] { return !bar->rightAction()->isEnabled(); }, "the bar's action at rest"));
  me().clickAt(bar->rightAction()->mapTo(me().window(), bar->rightAction()->rect().center()));
  const DbRows waiting = rows(
      QStringLiteral("SELECT chapter_id FROM local_chapter WHERE status = %1").arg(LocalChatper::kAwaitingPayment));
  EXPECT_EQ(waiting.size(), std::size_t(comicChapters().size())) << "written before the payment's answer";

  service.clearFaults();
  ASSERT_TRUE(me().waitUntil([this] { return downloadedChapters(sample::ids::kComicBook) == comicChapters(); },
                             "every chosen chapter downloaded"));
  platform::Clock::setPeerScale(guards);
  EXPECT_EQ(payments(), 1u);
  EXPECT_EQ(balanceAtService(), 500 - 80);
}

// The killed run: the client on the profile, roots and token a test hands it, buying every
// chapter of the sample comic on the download page, until the test kills it.
constexpr char kProfileVariable[] = "ORVELLE_KILLED_PROFILE";
constexpr char kRootsVariable[] = "ORVELLE_KILLED_ROOTS";  // api roots, then static, web and probe roots
constexpr char kTokenVariable[] = "ORVELLE_KILLED_TOKEN";

class KilledPurchaseRun : public DownloadFlow {};

TEST_F(KilledPurchaseRun, DISABLED_BuysEveryChapterOfTheComicUntilKilled) {
  const QString home = qEnvironmentVariable(kProfileVariable);
  const QStringList roots = qEnvironmentVariable(kRootsVariable).split(QLatin1Char(' '));
  ASSERT_FALSE(home.isEmpty());
  ASSERT_GE(roots.size(), 4);
  for (const auto& [name, path] :
       {std::pair("HOME", QString()), std::pair("XDG_DATA_HOME", QStringLiteral("/.local/share")),
        std::pair("XDG_CONFIG_HOME", QStringLiteral("/.config")),
        std::pair("XDG_CACHE_HOME", QStringLiteral("/.cache")), std::pair("XDG_RUNTIME_DIR", QStringLiteral("/run"))})
    qputenv(name, (home + path).toUtf8());
  LaunchOptions options;
  options.apiRoots = roots.mid(0, roots.size() - 3);
  options.staticRoot = roots[roots.size() - 3];
  options.webRoot = roots[roots.size() - 2];
  options.probeUrl = roots[roots.size() - 1];
  LaunchOptions::setCurrent(options);
  ASSERT_NO_FATAL_FAILURE(start({.signedIn = true, .token = qEnvironmentVariable(kTokenVariable)}));
  ASSERT_TRUE(openDownloadPage(sample::ids::kComicBook));
  ASSERT_TRUE(buyEveryChapter());
  testing_support::spinUntil([] { return false; }, 600'000);
  FAIL() << "the run should have been killed";
}

// The chapters in a profile's database, read as another program would: chapter id to status.
std::map<std::string, int> chapterStatuses(const QString& database) {
  std::map<std::string, int> found;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 1000);
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT chapter_id, status FROM local_chapter", -1, &s, nullptr) == SQLITE_OK) {
      while (sqlite3_step(s) == SQLITE_ROW)
        found[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] = sqlite3_column_int(s, 1);
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return found;
}

// Killed after the service took the payment and before its answer: the chosen chapters
// were written first, and the next start downloads them.
TEST_F(DownloadFlow, APurchaseTheServiceTookIsDownloadedAtTheNextStartAfterAKill) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  const auto charged = std::make_shared<std::atomic<bool>>(false);
  service.setFilter("/portal/payment", [charged, released](const std::string& body) {
    *charged = true;
    released.wait();  // the answer never reaches the killed run
    return body;
  });
  service.catalogue().with([](sample::CatalogueData& d) { d.update.version = "0"; });  // no update dialog
  struct Release {
    std::promise<void>& promise;
    ~Release() { promise.set_value(); }
  } atTheEnd{release};

  const QString home = qEnvironmentVariable("HOME");
  QStringList roots;
  for (const std::string& root : service.apiRoots()) roots << QString::fromStdString(root);
  for (const char* listener : {"static", "web", "probe"}) roots << QString::fromStdString(service.root(listener));
  QProcess killed;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(kProfileVariable, home);
  environment.insert(kRootsVariable, roots.join(QLatin1Char(' ')));
  environment.insert(kTokenVariable, QString::fromStdString(service.catalogue().tokenFor(sample::ids::kUserMobile)));
  environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
  killed.setProcessEnvironment(environment);
  killed.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=KilledPurchaseRun.*"),
                                                         QStringLiteral("--gtest_also_run_disabled_tests")});
  ASSERT_TRUE(killed.waitForStarted());
  ASSERT_TRUE(
      testing_support::spinUntil([&] { return charged->load() || killed.state() == QProcess::NotRunning; }, 300'000));
  ASSERT_TRUE(charged->load()) << "the run ended before it paid:\n"
                               << killed.readAllStandardError().toStdString()
                               << killed.readAllStandardOutput().toStdString();
  ::kill(pid_t(killed.processId()), SIGKILL);
  ASSERT_TRUE(killed.waitForFinished());
  EXPECT_EQ(balanceAtService(), 500 - 80) << "charged";
  const QString database = LocalDatabase::defaultPath();  // the profile is this process's HOME
  const std::map<std::string, int> before = chapterStatuses(database);
  EXPECT_EQ(before.size(), std::size_t(comicChapters().size()));
  for (const auto& [chapter, status] : before) EXPECT_EQ(status, LocalChatper::kAwaitingPayment) << chapter;

  service.clearAnswers();
  ASSERT_NO_FATAL_FAILURE(start({.signedIn = true}));
  ASSERT_TRUE(me().waitUntil([this] { return downloadedChapters(sample::ids::kComicBook) == comicChapters(); },
                             "the chapters paid for downloaded at the next start"));
  EXPECT_EQ(payments(), 1u) << "nothing bought again";
}

}  // namespace
