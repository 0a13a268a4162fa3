/*
 * Checks that StorageService keeps typed settings in one JSON file, gathers many sets into few
 * writes and comes through damage, full disks and a killed process. Store supplies a temporary
 * folder, and each open() on it acts as a new start of the program. Sets change memory at once and
 * reach the file with a later flush; awaiting a set gives whether that flush succeeded, and
 * closing a store writes what is pending. Opening a second store while the first is still open
 * therefore shows what has really reached the file. CountingFile, FaultyDisk and SmallDisk stand
 * in below the service to count or fail the writes.
 */
#include "common/services/storage_service.h"
#include "common/services/preferences_file.h"
#include "platform/clock.h"
#include "platform/disk_full_notice.h"
#include "platform/logger.h"
#include "platform/output_file.h"
#include "platform/secret_protector.h"
#include "support/async.h"
#include "support/small_disk.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdio>

using testing_support::await;
using testing_support::spinUntil;

namespace {

// Counts the file writes and can make them fail, as a full disk would.
class CountingFile : public PreferencesFile {
 public:
  using PreferencesFile::PreferencesFile;
  // Counts attempts, failed ones included, so a failure followed by a retry makes 2.
  int writes = 0;
  bool fail = false;
  // While fail is set the base class is not called at all, so the file on disk keeps its content.
  bool write(const QByteArray& bytes) override {
    ++writes;
    return !fail && PreferencesFile::write(bytes);
  }
};

// Owns the folder, which is removed when the Store goes away. Tests declare it before the services
// they open, so those close first and can still write.
struct Store {
  QTemporaryDir dir;
  QString file() const { return dir.path() + QStringLiteral("/preferences.json"); }
  // A file that is missing or cannot be opened reads as empty bytes, so callers that need content
  // check for it first.
  QByteArray fileBytes() const {
    QFile f(file());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  std::unique_ptr<StorageService> open() const { return std::make_unique<StorageService>(dir.path()); }
  // The service writes through the given disk by reference, so the disk has to outlive the
  // returned store.
  std::unique_ptr<StorageService> openOn(platform::Disk& disk) const {
    return std::make_unique<StorageService>(std::make_unique<PreferencesFile>(file(), disk),
                                            platform::SecretProtector::create(dir.path()));
  }
  // The service owns the file object; the second pointer just looks at it and is valid for as long
  // as the returned store lives.
  std::pair<std::unique_ptr<StorageService>, CountingFile*> openCounting() const {
    // The local variable hides the method of the same name, hence the explicit this.
    auto file = std::make_unique<CountingFile>(this->file());
    CountingFile* seen = file.get();
    return {std::make_unique<StorageService>(std::move(file), platform::SecretProtector::create(dir.path())), seen};
  }
  QStringList damagedCopies() const {
    return QDir(dir.path()).entryList({QStringLiteral("preferences.json.damaged-*")}, QDir::Files);
  }
};

// Awaited writes wait for the flush deadline; the clock makes it a millisecond.
class StorageServiceTest : public ::testing::Test {
 protected:
  // Runs before each test of the fixture. The child test further down is a plain TEST and does
  // without it.
  void SetUp() override { platform::Clock::setScale(1000); }
};

}  // namespace

TEST_F(StorageServiceTest, AbsentKeysReadTheirDefaults) {
  Store s;
  auto store = s.open();
  EXPECT_EQ(store->getString(StorageKeys::kUserProfile), QString());
  EXPECT_FALSE(store->getBool(StorageKeys::kAutoPayChapter));
  EXPECT_TRUE(store->getList(StorageKeys::kUserCommonClickLike).isEmpty());
  EXPECT_FALSE(store->containsKey(StorageKeys::kDeviceFirstOpen));
  EXPECT_FALSE(store->loadColor(QStringLiteral("image_bg_:7")).has_value());
  EXPECT_EQ(store->getDobulePrefix(QStringLiteral("b1'#'c1")), 0.0);
  EXPECT_EQ(store->getStringPrefix(QStringLiteral("b1")), QString());
  EXPECT_EQ(store->getToken(), QString());
  // Looking up absent keys must not create the file or store their defaults in it.
  EXPECT_FALSE(QFile::exists(s.file())) << "reading writes nothing";
}

TEST_F(StorageServiceTest, TypedValuesSurviveARestart) {
  Store s;
  // Has an alpha of 0x80, so a colour saved without its alpha would come back different.
  const QColor colour = QColor::fromRgba(0x80FF1020);
  {
    auto store = s.open();
    EXPECT_TRUE(await(store->setString(StorageKeys::kLanguageInfo, QStringLiteral("{\"zh_CN\":{\"a\":\"阅读\"}}"))));
    EXPECT_TRUE(await(store->setBool(StorageKeys::kDeviceFirstOpen, false)));
    EXPECT_TRUE(await(store->setList(StorageKeys::kUserCommonBoredom, {QStringLiteral("c1"), QStringLiteral("c2")})));
    EXPECT_TRUE(await(store->setStringPrefix(QStringLiteral("b1"), QStringLiteral("ch9"))));
    EXPECT_TRUE(await(store->setDobulePrefix(QStringLiteral("b1'#'ch9"), 3.0)));
    EXPECT_TRUE(await(store->setDobulePrefix(QStringLiteral("b1'#'ch10"), 1234.5)));
    // Not awaited on purpose: the end of the scope has to bring it to the file.
    store->saveColor(QStringLiteral("image_bg_:7"), colour);
  }  // closing writes what is pending (the colour)
  auto store = s.open();
  EXPECT_EQ(store->getString(StorageKeys::kLanguageInfo), QStringLiteral("{\"zh_CN\":{\"a\":\"阅读\"}}"));
  EXPECT_TRUE(store->containsKey(StorageKeys::kDeviceFirstOpen));
  EXPECT_FALSE(store->getBool(StorageKeys::kDeviceFirstOpen));
  EXPECT_EQ(store->getList(StorageKeys::kUserCommonBoredom), (QStringList{QStringLiteral("c1"), QStringLiteral("c2")}));
  EXPECT_EQ(store->getStringPrefix(QStringLiteral("b1")), QStringLiteral("ch9"));
  // The prefixed setter is a plain string under a composed key: current_chapter_of_book followed
  // by b1. Reading it by the full key pins that form, which existing files depend on.
  EXPECT_EQ(store->getString(QStringLiteral("current_chapter_of_bookb1")), QStringLiteral("ch9"));
  EXPECT_EQ(store->getDobulePrefix(QStringLiteral("b1'#'ch9")), 3.0);
  EXPECT_EQ(store->getDobulePrefix(QStringLiteral("b1'#'ch10")), 1234.5);
  ASSERT_TRUE(store->loadColor(QStringLiteral("image_bg_:7")).has_value());
  EXPECT_EQ(store->loadColor(QStringLiteral("image_bg_:7"))->rgba(), colour.rgba());

  QStringList list = store->getList(StorageKeys::kUserCommonBoredom);
  list << QStringLiteral("c3");
  EXPECT_EQ(store->getList(StorageKeys::kUserCommonBoredom).size(), 2) << "a read list is the caller's own copy";

  EXPECT_TRUE(await(store->remove(StorageKeys::kUserCommonBoredom)));
  // The first store is still open, so the second one can see the removal only if the awaited call
  // has written it.
  EXPECT_FALSE(s.open()->containsKey(StorageKeys::kUserCommonBoredom));
}

TEST_F(StorageServiceTest, AValueOfAnotherTypeReadsTheDefault) {
  Store s;
  auto store = s.open();
  // Each key gets a value of a type its usual reader does not expect. The readers must return
  // their defaults and convert nothing: the text yes does not become true.
  await(store->setBool(StorageKeys::kUserProfile, true));
  await(store->setString(StorageKeys::kAutoPayChapter, QStringLiteral("yes")));
  EXPECT_EQ(store->getString(StorageKeys::kUserProfile), QString());
  EXPECT_FALSE(store->getBool(StorageKeys::kAutoPayChapter));
  EXPECT_TRUE(store->getList(StorageKeys::kAutoPayChapter).isEmpty());
  EXPECT_EQ(store->getDobulePrefix(QString()), 0.0);
}

TEST_F(StorageServiceTest, TheTokenIsNeverStoredInClear) {
  Store s;
  const QString token = QStringLiteral("tk-7f3a9c2e-sign-in");
  {
    auto store = s.open();
    EXPECT_TRUE(await(store->setToken(token)));
    EXPECT_EQ(store->getToken(), token);
  }
  // Read after the scope has closed the store, so the bytes are the final content.
  const QByteArray onDisk = s.fileBytes();
  // Without this the two checks below would also pass on an empty file or one that never got the
  // token.
  ASSERT_TRUE(onDisk.contains("user_token"));
  EXPECT_FALSE(onDisk.contains(token.toUtf8()));
  // Plain base64 is no protection, so the encoded form must not appear either.
  EXPECT_FALSE(onDisk.contains(token.toUtf8().toBase64()));
  EXPECT_EQ(s.open()->getToken(), token);
}

TEST_F(StorageServiceTest, ATamperedOrUnreadableTokenReadsEmpty) {
  Store s;
  // The temporary store lives until the end of the whole expression, which covers the await, and
  // closes right after it.
  await(s.open()->setToken(QStringLiteral("tk-1")));
  // The plain string getter returns the protected text as stored, without turning it back into the
  // token.
  const QString stored = s.open()->getString(StorageKeys::kUserToken);
  ASSERT_FALSE(stored.isEmpty());

  // Puts the given text under the token's key through the plain setter, which applies no
  // protection, then closes the store and asks a new one for the token. Reading through a new
  // store rules out an answer remembered in memory.
  const auto storeAndRead = [&](const QString& value) {
    {
      auto store = s.open();
      await(store->setString(StorageKeys::kUserToken, value));
    }
    return s.open()->getToken();
  };
  QString flipped = stored;
  // An A becomes a B and everything else becomes an A, so the character changes whatever it was.
  flipped[10] = flipped[10] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
  EXPECT_EQ(storeAndRead(flipped), QString()) << "one character changed";
  EXPECT_EQ(storeAndRead(stored.left(stored.size() - 8)), QString()) << "cut short";
  EXPECT_EQ(storeAndRead(QStringLiteral("not base64 %%%")), QString());
  EXPECT_EQ(storeAndRead(QStringLiteral("tk-1")), QString()) << "a clear token is not accepted";
  // The untouched text still gives the token, so the empty answers above come from the changes and
  // not from the helper.
  EXPECT_EQ(storeAndRead(stored), QStringLiteral("tk-1"));

  // The key lies beside the preferences file. Once it is gone the stored text cannot be read back,
  // and the token reads empty instead of failing the start.
  ASSERT_TRUE(QFile::remove(s.dir.path() + QStringLiteral("/secret.key")));
  EXPECT_EQ(s.open()->getToken(), QString()) << "the key is lost";
}

TEST_F(StorageServiceTest, SigningOutReachesTheFileAtOnce) {
  Store s;
  auto [store, file] = s.openCounting();
  await(store->setToken(QStringLiteral("tk")));
  await(store->setString(StorageKeys::kUserProfile, QStringLiteral("{\"userId\":\"1\"}")));
  const int before = file->writes;
  EXPECT_TRUE(await(store->remove(StorageKeys::kUserToken)));
  EXPECT_TRUE(await(store->remove(StorageKeys::kUserProfile)));
  // One write for each removal: neither waits to be gathered with other changes after its call has
  // answered.
  EXPECT_EQ(file->writes, before + 2);
  EXPECT_FALSE(s.open()->containsKey(StorageKeys::kUserToken));
  EXPECT_EQ(s.open()->getString(StorageKeys::kUserProfile), QString());
}

TEST_F(StorageServiceTest, ManyWritesMakeOneFileWrite) {
  Store s;
  auto [store, file] = s.openCounting();
  // Makes 2000 sets over 11 keys, as k0 to k9 are used in turn beside the one position. The loop
  // never returns to the event loop.
  for (int i = 0; i < 1000; ++i) {
    store->setDobulePrefix(QStringLiteral("b'#'c"), i);
    store->setString(QStringLiteral("k%1").arg(i % 10), QString::number(i));
  }
  EXPECT_EQ(file->writes, 0) << "nothing is written per set";
  EXPECT_EQ(store->getDobulePrefix(QStringLiteral("b'#'c")), 999.0) << "reads see the writes at once";
  ASSERT_TRUE(spinUntil([&] { return file->writes > 0; }));
  // The predicate never holds, so this spins for its full limit and gives a needless second write
  // the time to appear.
  spinUntil([] { return false; }, 50);  // many more deadlines pass
  EXPECT_EQ(file->writes, 1);
  EXPECT_EQ(s.open()->getDobulePrefix(QStringLiteral("b'#'c")), 999.0);

  EXPECT_TRUE(await(store->setDobulePrefix(QStringLiteral("b'#'c"), 1000)))
      << "an awaited write answers after its flush";
  EXPECT_EQ(file->writes, 2);
  EXPECT_TRUE(await(store->setDobulePrefix(QStringLiteral("b'#'c"), 1000)));
  // Setting 1000 over 1000 still answers true, although there is nothing to flush.
  EXPECT_EQ(file->writes, 2) << "an unchanged value writes nothing";
}

TEST_F(StorageServiceTest, AFailedWriteKeepsTheValuesAndTriesAgain) {
  Store s;
  auto [store, file] = s.openCounting();
  file->fail = true;
  // The set answers false because the file was not written, yet the value stays readable in memory
  // and remains pending.
  EXPECT_FALSE(await(store->setString(StorageKeys::kTurnStorage, QStringLiteral("{\"fontSize\":18}"))));
  EXPECT_EQ(store->getString(StorageKeys::kTurnStorage), QStringLiteral("{\"fontSize\":18}"));
  file->fail = false;
  // The failed attempt counted as the first write, so a second one can only be the store's own
  // retry.
  ASSERT_TRUE(spinUntil([&] { return file->writes >= 2; })) << "retried without a new write";
  EXPECT_EQ(s.open()->getString(StorageKeys::kTurnStorage), QStringLiteral("{\"fontSize\":18}"));
}

TEST_F(StorageServiceTest, ADamagedFileIsKeptBesideAndTheStartGoesOn) {
  // survivorKept tells whether the damaged file holds a readable turn_storage value that must come
  // through.
  struct Case {
    const char* name;
    QByteArray bytes;
    bool survivorKept;
  };
  // The first three files cannot be used as a whole. The last is valid JSON with values of
  // unsupported shape beside a good one, and just the good one survives. The binary case passes
  // its length because its first byte is zero, which would otherwise end the string at once.
  const Case cases[] = {
      {"not JSON", "{\"auto_pay_chapter\": tr", false},
      {"not an object", "[1,2,3]", false},
      {"binary", QByteArray("\x00\xff\xfe\x01", 4), false},
      {"one unreadable value", "{\"turn_storage\":\"kept\",\"user_profile\":{\"nested\":1},\"l\":[1]}", true},
  };
  QStringList logged;
  // The sink writes into a local list by reference, so it is taken out again at the end of the
  // test.
  LogManager::setSink([&](LogLevel, const QStringList& lines) { logged << lines.join(QLatin1Char(' ')); });
  for (const Case& c : cases) {
    logged.clear();
    Store s;
    {
      QFile f(s.file());
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.bytes);
    }
    auto store = s.open();
    EXPECT_EQ(store->getString(StorageKeys::kUserProfile), QString()) << c.name;
    EXPECT_EQ(store->getString(StorageKeys::kTurnStorage), c.survivorKept ? QStringLiteral("kept") : QString())
        << c.name;
    const QStringList kept = s.damagedCopies();
    ASSERT_EQ(kept.size(), 1) << c.name;
    QFile copy(s.dir.path() + QLatin1Char('/') + kept.first());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The copy must hold the original bytes, including those that could not be read, so nothing is
    // lost by starting afresh.
    EXPECT_EQ(copy.readAll(), c.bytes) << c.name;
    EXPECT_TRUE(logged.join(QLatin1Char('\n')).contains(kept.first())) << c.name << ": the kept copy is logged";

    // A new value has to reach a fresh file and be found by the next start, even though the old
    // file was unusable.
    EXPECT_TRUE(await(store->setBool(StorageKeys::kStoragePermission, true)));
    EXPECT_TRUE(s.open()->getBool(StorageKeys::kStoragePermission)) << c.name << ": the store works on";
  }
  LogManager::setSink({});
}

// Durability: a child process writes and flushes in a loop and is killed with
// SIGKILL; the next start reads every value whose flush the child reported.
namespace {
// Names the environment variable through which the parent test hands its folder to the child
// process.
constexpr char kChildFolder[] = "ORVELLE_PREFERENCES_CHILD";
}

// The DISABLED_ prefix keeps this out of ordinary runs; the test below starts it by name in a
// process of its own. It is meant to be killed in the middle of the loop.
TEST(StorageServiceChild, DISABLED_WritesUntilKilled) {
  const QString folder = qEnvironmentVariable(kChildFolder);
  ASSERT_FALSE(folder.isEmpty());
  StorageService store(folder);
  QElapsedTimer limit;
  limit.start();
  // The time limit ends the child by itself if its parent is gone or never kills it.
  for (int i = 0; limit.elapsed() < 60000; ++i) {
    store.setString(QStringLiteral("k%1").arg(i), QStringLiteral("value %1 ").arg(i).repeated(20));
    store.setDobulePrefix(QStringLiteral("progress"), i);
    // Flushes at i = 9, 19, 29 and so on, and reports a number only after flush() has returned
    // true. A reported i thus promises that all keys up to k of that i are in the file.
    if (i % 10 == 9 && store.flush()) {
      std::printf("flushed %d\n", i);
      // Output to a pipe is buffered in blocks, so without this the parent would see the reports
      // late or lose them with the kill.
      std::fflush(stdout);
    }
  }
}

TEST_F(StorageServiceTest, FlushedValuesSurviveAKill) {
  Store s;
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kChildFolder), s.dir.path());
  env.insert(QStringLiteral("TMPDIR"), s.dir.path());  // the child's own files go with ours
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::SeparateChannels);
  // Starts this same test program again, limited to the one disabled test.
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_also_run_disabled_tests"),
               QStringLiteral("--gtest_filter=StorageServiceChild.DISABLED_WritesUntilKilled")});
  ASSERT_TRUE(child.waitForStarted());

  int lastFlushed = -1;
  QByteArray buffer;
  QElapsedTimer limit;
  limit.start();
  // Ends when enough has been flushed, when a minute is over or when the child has stopped by
  // itself. Reports come at 9, 19 and so on, so the first one to reach the goal is 309.
  while (lastFlushed < 300 && limit.elapsed() < 60000 && child.state() == QProcess::Running) {
    child.waitForReadyRead(100);
    buffer += child.readAllStandardOutput();
    qsizetype end;
    // A read may end in the middle of a line. Whole lines are taken off the front and the rest
    // waits in the buffer for the next read.
    while ((end = buffer.indexOf('\n')) >= 0) {
      const QByteArray line = buffer.left(end);
      buffer.remove(0, end + 1);
      // The prefix with its space is 8 characters long, so "flushed 309" gives 309. Other lines,
      // such as those of the test framework, are passed over.
      if (line.startsWith("flushed ")) lastFlushed = line.mid(8).toInt();
    }
  }
  ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
  // The process must be gone before the store opens the same folder.
  child.waitForFinished();
  ASSERT_GE(lastFlushed, 300) << child.readAllStandardError().toStdString();

  auto store = s.open();
  EXPECT_TRUE(s.damagedCopies().isEmpty()) << "the file is whole after the kill";
  // The child went on after the last report that was read, so the stored progress may be ahead of
  // it but never behind.
  EXPECT_GE(store->getDobulePrefix(QStringLiteral("progress")), lastFlushed);
  for (int i = 0; i <= lastFlushed; ++i) {
    ASSERT_EQ(store->getString(QStringLiteral("k%1").arg(i)), QStringLiteral("value %1 ").arg(i).repeated(20)) << i;
  }
}

// A full disk must never cost the stored settings: the write fails, the file
// keeps its last content whole, nothing is left beside it, the user is told,
// and the values reach the file once there is room again.
namespace {

// Matches what a write or a damaged file could leave beside the preferences, hidden files
// included, but not preferences.json itself.
QStringList strayFiles(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("preferences.json.*")}, QDir::Files | QDir::Hidden);
}

}  // namespace

TEST_F(StorageServiceTest, AFullDiskKeepsTheLastFileWholeAndTellsTheUser) {
  Store s;
  // Declared before the store, which keeps using it until it closes.
  testing_support::FaultyDisk disk;
  auto store = s.openOn(disk);
  ASSERT_TRUE(await(store->setString(StorageKeys::kUserProfile, QStringLiteral("{\"userId\":\"7\"}"))));
  const QByteArray before = s.fileBytes();
  ASSERT_FALSE(before.isEmpty());

  // Listens before the disk fills, so that a notice sent during the failing write is caught too.
  QSignalSpy told(&platform::DiskFullNotice::instance(), &platform::DiskFullNotice::diskFull);
  disk.fillUnder({s.file()});
  EXPECT_FALSE(await(store->setString(StorageKeys::kTurnStorage, QStringLiteral("x").repeated(50'000))));
  EXPECT_EQ(s.fileBytes(), before) << "the file keeps its last content";
  EXPECT_TRUE(strayFiles(s.dir.path()).isEmpty()) << strayFiles(s.dir.path()).join(' ').toStdString();
  EXPECT_TRUE(spinUntil([&] { return !told.isEmpty(); })) << "the user is told the disk is full";
  // This store uses the ordinary disk and reads the file as a new start would: the earlier sign-in
  // data is still whole.
  EXPECT_EQ(s.open()->getString(StorageKeys::kUserProfile), QStringLiteral("{\"userId\":\"7\"}"));

  disk.makeRoom();
  // No further set is made, so changed bytes can come only from the store trying its pending value
  // again.
  ASSERT_TRUE(spinUntil([&] { return s.fileBytes() != before; })) << "tried again once there is room";
  EXPECT_EQ(s.open()->getString(StorageKeys::kTurnStorage), QStringLiteral("x").repeated(50'000));
}

TEST_F(StorageServiceTest, OnARealFullFileSystemTheFileKeepsItsLastContent) {
  // The file system holds 256 * 1024 = 262144 bytes, small enough to be filled quickly.
  testing_support::SmallDisk disk(256 * 1024);
  // Mounting may not be possible on the machine at hand; the case is then skipped and does not
  // fail.
  if (!disk.mounted())
    GTEST_SKIP() << "no small file system for this case (" << disk.whyNot().toStdString()
                 << "); the fault injected at the write covers it";
  const QString file = disk.path() + QStringLiteral("/preferences.json");
  auto readFile = [&file] {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  {
    StorageService store(disk.path());
    ASSERT_TRUE(await(store.setString(StorageKeys::kUserProfile, QStringLiteral("{\"userId\":\"7\"}"))));
    ASSERT_TRUE(await(store.setBool(StorageKeys::kStoragePermission, true)));
    const QByteArray before = readFile();
    disk.fill();
    // Nine characters repeated 2000 times make 18000, for which the filled disk has no room.
    EXPECT_FALSE(await(store.setString(StorageKeys::kLanguageInfo, QStringLiteral("{\"en\":{}}").repeated(2000))));
    EXPECT_EQ(readFile(), before) << "an empty or cut file here loses the sign-in and every setting";
    EXPECT_TRUE(strayFiles(disk.path()).isEmpty());
    // Makes room before the end of the scope, where closing the store writes what is pending.
    QFile::remove(disk.path() + QStringLiteral("/filler-1"));
  }
  StorageService again(disk.path());
  EXPECT_EQ(again.getString(StorageKeys::kUserProfile), QStringLiteral("{\"userId\":\"7\"}"));
  EXPECT_TRUE(again.getBool(StorageKeys::kStoragePermission));
}
