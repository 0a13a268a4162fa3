// The database file as a user's disk may leave it, against real files: one that
// is not SQLite, one cut off mid-file, a folder in its place, one with a page of
// an index overwritten (each kept beside under a dated name, and a new database
// made, at open or when a statement of the run meets the damage), a location
// that cannot be written or has no room (a message in the user's words, the file
// as it was), and a file another program keeps locked (waited for, then told).

#include "common/utils/tools/detached.h"
#include "data/modle/interface_cache.h"
#include "data/modle/local_book.h"
#include "data/service/database/database_notice.h"
#include "data/service/database/database_service.h"
#include "data/service/database/local_database.h"
#include "data/service/database/sqlite_connection.h"
#include "platform/clock.h"
#include "support/async.h"
#include "support/database_files.h"
#include "support/small_disk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <functional>

#include <unistd.h>

using testing_support::await;
using testing_support::OtherConnection;
using testing_support::overwriteIndexPage;
using testing_support::spinUntil;

namespace {

QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// A database of the client's schema, rows over many pages, closed (its log folded in).
void makeDatabase(const QString& path) {
  await(LocalDatabase::init(path));
  for (int i = 0; i < 200; ++i) {
    InterfaceCache row{.key = QStringLiteral("portal/k%1").arg(i), .body = QString(2000, QChar(u'b'))};
    await(DatabaseService::insert(std::move(row)));
  }
  await(LocalDatabase::close());
}

QStringList keptBeside(const QString& path) {
  return QDir(QFileInfo(path).absolutePath())
      .entryList({QFileInfo(path).fileName() + QStringLiteral(".damaged-*")}, QDir::AllEntries | QDir::Hidden);
}

qint64 books() { return await(DatabaseService::count(LocalBook{})); }

}  // namespace

TEST(DatabaseRecoveryTest, ADamagedFileIsKeptBesideUnderADatedNameAndANewDatabaseIsMade) {
  struct Case {
    const char* what;
    std::function<void(const QString& path)> damage;
  };
  const Case cases[] = {
      {"not SQLite", [](const QString& p) { writeBytes(p, QByteArray("my notes, not a database\n").repeated(50)); }},
      {"cut off mid-file",
       [](const QString& p) {
         makeDatabase(p);
         QFile::resize(p, QFileInfo(p).size() / 2);
       }},
      {"its header overwritten",
       [](const QString& p) {
         makeDatabase(p);
         QFile file(p);
         ASSERT_TRUE(file.open(QIODevice::ReadWrite));
         file.write(QByteArray(100, 'x'));
       }},
      {"an index page overwritten, the header intact",
       [](const QString& p) {
         makeDatabase(p);
         overwriteIndexPage(p, "un_idx");
       }},
      {"a folder in its place",
       [](const QString& p) {
         QDir().mkpath(p);
         writeBytes(p + QStringLiteral("/inside.txt"), "kept");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/databases/my_database.db");
    c.damage(path);
    const bool folder = QFileInfo(path).isDir();
    const QByteArray before = bytesOf(path);

    ASSERT_NO_THROW(await(LocalDatabase::init(path)));
    const std::optional<QString> kept = LocalDatabase::takeKeptDamaged();
    ASSERT_TRUE(kept) << "the user must hear where the old file went";
    EXPECT_TRUE(kept->startsWith(path + QStringLiteral(".damaged-"))) << kept->toStdString();
    EXPECT_EQ(keptBeside(path), QStringList{QFileInfo(*kept).fileName()});
    if (folder) {
      EXPECT_EQ(bytesOf(*kept + QStringLiteral("/inside.txt")), QByteArray("kept"));
    } else {
      EXPECT_EQ(bytesOf(*kept), before) << "the damaged file is kept as it was";
    }
    EXPECT_FALSE(LocalDatabase::takeKeptDamaged()) << "told once";

    // The new database works, and is opened as it is the next time.
    await(DatabaseService::insert(LocalBook{.bookId = QStringLiteral("b1")}));
    EXPECT_EQ(books(), 1);
    await(LocalDatabase::close());
    await(LocalDatabase::init(path));
    EXPECT_FALSE(LocalDatabase::takeKeptDamaged());
    EXPECT_EQ(books(), 1);
    await(LocalDatabase::close());
  }
}

TEST(DatabaseRecoveryTest, AnUnwritableLocationIsToldInTheUsersWordsAndTheFileStaysAsItWas) {
  // Root writes through file modes; a file system mounted read-only stops it too.
  std::unique_ptr<testing_support::SmallDisk> disk;
  QTemporaryDir dir;
  QString folder = dir.path();
  if (::geteuid() == 0) {
    disk = std::make_unique<testing_support::SmallDisk>(8 * 1024 * 1024);
    if (!disk->mounted())
      GTEST_SKIP() << "as root only a read-only mount makes a file unwritable: " << disk->whyNot().toStdString();
    folder = disk->path();
  }
  const QString path = folder + QStringLiteral("/databases/my_database.db");
  makeDatabase(path);
  const QByteArray before = bytesOf(path);
  if (disk) {
    ASSERT_TRUE(disk->setReadOnly(true));
  } else {
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    QFile::setPermissions(QFileInfo(path).absolutePath(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  }

  try {
    await(LocalDatabase::init(path));
    ADD_FAILURE() << "opened a database that cannot be written";
  } catch (const DatabaseError& error) {
    EXPECT_TRUE(error.message().startsWith(QStringLiteral("无法写入本地数据库 ") + path))
        << error.message().toStdString();
    EXPECT_TRUE(error.message().endsWith(QStringLiteral("原文件没有改动。"))) << error.message().toStdString();
  }
  EXPECT_EQ(bytesOf(path), before);
  EXPECT_TRUE(keptBeside(path).isEmpty());
  EXPECT_FALSE(LocalDatabase::takeKeptDamaged());
  if (disk) {
    disk->setReadOnly(false);
  } else {
    QFile::setPermissions(QFileInfo(path).absolutePath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
}

TEST(DatabaseRecoveryTest, AFullDiskIsToldInTheUsersWordsAndNothingIsLost) {
  testing_support::SmallDisk disk(4 * 1024 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "no small file system for this case: " << disk.whyNot().toStdString();
  // A new database on a full disk cannot be made.
  const QString fresh = disk.path() + QStringLiteral("/new/my_database.db");
  QDir().mkpath(QFileInfo(fresh).absolutePath());
  // An existing one stays as it was, opened or not.
  const QString existing = disk.path() + QStringLiteral("/old/my_database.db");
  makeDatabase(existing);
  const QByteArray before = bytesOf(existing);
  disk.fill();

  try {
    await(LocalDatabase::init(fresh));
    ADD_FAILURE() << "made a database on a full disk";
  } catch (const DatabaseError& error) {
    EXPECT_TRUE(error.message().startsWith(QStringLiteral("磁盘空间不足，无法打开本地数据库 ") + fresh))
        << error.message().toStdString();
  }
  try {
    await(LocalDatabase::init(existing));
    await(LocalDatabase::close());
  } catch (const DatabaseError& error) {
    EXPECT_TRUE(error.message().startsWith(QStringLiteral("磁盘空间不足"))) << error.message().toStdString();
  }
  EXPECT_EQ(bytesOf(existing), before);
  EXPECT_TRUE(keptBeside(existing).isEmpty());
  EXPECT_FALSE(LocalDatabase::takeKeptDamaged());
}

// A new file is made without waiting for the disk; the database it becomes, and
// every one opened later, logs ahead and syncs as the client's writes expect.
TEST(DatabaseRecoveryTest, ANewFileAndAReopenedOneBothLogAheadWithNormalSyncing) {
  QTemporaryDir home;
  const QString path = home.path() + QStringLiteral("/databases/my_database.db");
  auto settings = [] {
    return await(LocalDatabase::run([](SqliteConnection& db) {
      DbRows rows = db.query("PRAGMA journal_mode");
      const DbRows sync = db.query("PRAGMA synchronous");
      rows.insert(rows.end(), sync.begin(), sync.end());
      return DbAnswer{rows};
    }));
  };
  for (const char* opening : {"new", "reopened"}) {
    SCOPED_TRACE(opening);
    await(LocalDatabase::init(path));
    const DbAnswer answer = settings();
    ASSERT_EQ(answer.rows.size(), 2u);
    EXPECT_EQ(answer.rows[0].text("journal_mode").value_or(QString()), QStringLiteral("wal"));
    EXPECT_EQ(answer.rows[1].integer("synchronous"), 1) << "NORMAL";
    await(DatabaseService::insert(LocalBook{.bookId = QString::fromLatin1(opening)}));
    await(LocalDatabase::close());
  }
}

// Damage that only a statement of the run meets (the file was sound at open):
// that statement fails, the file is set aside as at open, the interface hears of
// it, and the next statements work on a new database.
TEST(DatabaseRecoveryTest, DamageMetDuringTheRunSetsTheFileAsideAndANewDatabaseTakesTheNextWrites) {
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/databases/my_database.db");
  makeDatabase(path);
  await(LocalDatabase::init(path));
  overwriteIndexPage(path, "un_idx");
  const QByteArray damaged = bytesOf(path);
  // The connection forgets the pages it read while the file was sound.
  await(LocalDatabase::run([](SqliteConnection& db) {
    sqlite3_db_release_memory(db.handle());
    return DbAnswer{};
  }));
  QSignalSpy kept(&DatabaseNotice::instance(), &DatabaseNotice::damageKept);

  try {
    await(DatabaseService::insert(InterfaceCache{.key = QStringLiteral("portal/new"), .body = QStringLiteral("{}")}));
    ADD_FAILURE() << "wrote through a damaged index";
  } catch (const DatabaseError& error) {
    EXPECT_TRUE(error.damaged()) << error.message().toStdString();
  }
  ASSERT_TRUE(spinUntil([&] { return kept.count() == 1; }));
  const std::optional<QString> where = LocalDatabase::takeKeptDamaged();
  ASSERT_TRUE(where);
  EXPECT_TRUE(where->startsWith(path + QStringLiteral(".damaged-"))) << where->toStdString();
  EXPECT_EQ(bytesOf(*where), damaged) << "kept as it was";

  await(DatabaseService::insert(InterfaceCache{.key = QStringLiteral("portal/new"), .body = QStringLiteral("{}")}));
  EXPECT_EQ(await(DatabaseService::count(InterfaceCache{})), 1);
  await(LocalDatabase::close());
  await(LocalDatabase::init(path));
  EXPECT_FALSE(LocalDatabase::takeKeptDamaged()) << "the new file is sound";
  EXPECT_EQ(await(DatabaseService::count(InterfaceCache{})), 1);
  await(LocalDatabase::close());
}

// Another program writing the file: the open waits for it, says at once that it
// waits, and fails as locked when the wait runs out, the file as it was; a write
// of the run waits the same way and, failing, is told. Let go, both work.
TEST(DatabaseRecoveryTest, AFileAnotherProgramKeepsLockedIsWaitedForThenToldAsLocked) {
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/databases/my_database.db");
  makeDatabase(path);
  QSignalSpy waits(&DatabaseNotice::instance(), &DatabaseNotice::lockWaitBegan);
  QSignalSpy failedWrites(&DatabaseNotice::instance(), &DatabaseNotice::writeFailed);
  // The wait is the clock's: it is moved on once the wait has begun.
  auto outlast = [&](QCoro::Task<> task) {
    std::optional<DatabaseError> failure;
    bool done = false;
    auto watch = [&](QCoro::Task<> t) -> QCoro::Task<> {
      try {
        co_await std::move(t);
      } catch (const DatabaseError& error) {
        failure = error;
      }
      done = true;
    };
    const int before = waits.count();
    auto watching = watch(std::move(task));
    EXPECT_TRUE(spinUntil([&] { return waits.count() > before || done; }));
    EXPECT_FALSE(done) << "did not wait for the lock";
    platform::Clock::advance(SqliteConnection::kBusyTimeoutMs);
    EXPECT_TRUE(spinUntil([&] { return done; }));
    return failure;
  };
  {
    OtherConnection other(path);
    ASSERT_TRUE(other.run("BEGIN IMMEDIATE"));
    const std::optional<DatabaseError> opening = outlast(LocalDatabase::init(path));
    ASSERT_TRUE(opening);
    EXPECT_TRUE(opening->locked()) << opening->message().toStdString();
    EXPECT_TRUE(keptBeside(path).isEmpty());
    EXPECT_FALSE(LocalDatabase::takeKeptDamaged());
    ASSERT_TRUE(other.run("COMMIT"));

    await(LocalDatabase::init(path));
    ASSERT_TRUE(other.run("BEGIN IMMEDIATE"));
    const std::optional<DatabaseError> writing =
        outlast(discardResult(DatabaseService::insert(LocalBook{.bookId = QStringLiteral("b1")})));
    ASSERT_TRUE(writing);
    EXPECT_TRUE(writing->locked());
    ASSERT_TRUE(spinUntil([&] { return failedWrites.count() == 1; }));
    EXPECT_EQ(books(), 0) << "reads go on meanwhile";
    ASSERT_TRUE(other.run("COMMIT"));
  }
  await(DatabaseService::insert(LocalBook{.bookId = QStringLiteral("b1")}));
  EXPECT_EQ(books(), 1);
  EXPECT_EQ(failedWrites.count(), 1);
  await(LocalDatabase::close());
}
