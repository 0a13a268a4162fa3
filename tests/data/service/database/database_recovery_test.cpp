// The database file as a user's disk may leave it, against real files: one that
// is not SQLite, one cut off mid-file, a folder in its place (each kept beside
// under a dated name, and a new database made), and a location that cannot be
// written or has no room (a message in the user's words, the file as it was).

#include "data/modle/interface_cache.h"
#include "data/modle/local_book.h"
#include "data/service/database/database_service.h"
#include "data/service/database/local_database.h"
#include "data/service/database/sqlite_connection.h"
#include "support/async.h"
#include "support/small_disk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <unistd.h>

using testing_support::await;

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
