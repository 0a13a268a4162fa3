// Two connections on one real file, as two copies of the client (or a copy and the
// recovery of a killed one) meet on it: a write that finds the file held waits for it.

#include "data/service/database/sqlite_connection.h"

#include "support/async.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QtConcurrent>

#include <atomic>

namespace {

TEST(SqliteConnection, AWriteWaitsForAnotherConnectionsLockInsteadOfFailingBusy) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("shared.db"));
  SqliteConnection holder(path);
  holder.executeScript("PRAGMA journal_mode=WAL; CREATE TABLE t(v INTEGER);");
  holder.execute("BEGIN IMMEDIATE");
  holder.execute("INSERT INTO t VALUES (1)");

  std::atomic<bool> started = false;
  QFuture<QString> other = QtConcurrent::run([&] {
    try {
      SqliteConnection second(path);
      started = true;
      second.execute("INSERT INTO t VALUES (2)");
      return QString();
    } catch (const std::exception& e) {
      return QString::fromUtf8(e.what());
    }
  });
  ASSERT_TRUE(testing_support::spinUntil([&] { return started.load() || other.isFinished(); }));
  holder.execute("COMMIT");
  other.waitForFinished();
  EXPECT_EQ(other.result(), QString()) << "the second write failed while the first held the file";
  EXPECT_EQ(holder.query("SELECT COUNT(*) AS n FROM t").at(0).integer("n"), 2);
}

}  // namespace
