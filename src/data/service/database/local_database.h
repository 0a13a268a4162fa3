#pragma once
// The client's one SQLite database ("my_database.db"): opened once at start on a
// thread of its own, where every statement runs, one after another in the order
// they were submitted, so that writes nobody awaits still land in order.

#include "data/service/database/database_types.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class SqliteConnection;

// What a statement job answers: rows, or a number (changes, row id, count).
struct DbAnswer {
  DbRows rows;
  qint64 number = 0;
};

class LocalDatabase {
 public:
  static constexpr char kFileName[] = "my_database.db";
  static constexpr int kVersion = 1;

  // "my_database.db" in the application data folder's "databases".
  static QString defaultPath();

  // Opens the database, creating the six tables and their indexes, all in one
  // transaction, when the file is new. A damaged file (not a database, cut short,
  // a folder in its place, pages that fail SQLite's quick check) is kept beside
  // under a dated name and a new database made. Throws DatabaseError, with a
  // message for the user and the file left as it was when the location cannot be
  // written or the disk is full; locked() when another program held the file
  // longer than the busy wait.
  static QCoro::Task<> init();
  static QCoro::Task<> init(const QString& path);
  // The name the last open gave a damaged file it kept aside; once, then none.
  static std::optional<QString> takeKeptDamaged();
  // Closes the database; later statements fail until the next init.
  static QCoro::Task<> close();

  // Deletes every row of the six tables and compacts the file.
  static QCoro::Task<> clear();

  // Runs `job` on the database thread, after every job submitted before it. The
  // job is submitted at the call, whether or not the answer is awaited. Throws
  // the job's DatabaseError in the caller's thread; also when no database is open.
  // Damage the job meets sets the file aside for a new one, as at open
  // (DatabaseNotice::damageKept); a write that fails is told (DatabaseNotice::writeFailed).
  using Job = std::function<DbAnswer(SqliteConnection&)>;
  static QCoro::Task<DbAnswer> run(Job job);

  // As run, for a job that answers a value of its own: rows turned into models
  // there cost the interface thread nothing but taking the finished value.
  template <typename T>
  static QCoro::Task<T> compute(std::function<T(SqliteConnection&)> job) {
    auto value = std::make_shared<std::optional<T>>();
    // The job is made here, outside a coroutine: GCC 12 miscompiles lambdas that
    // capture a coroutine's parameters.
    return valueOf(run([job = std::move(job), value](SqliteConnection& db) {
                     value->emplace(job(db));
                     return DbAnswer{};
                   }),
                   value);
  }

  // Transactions committed since the database was opened.
  static QCoro::Task<qint64> commitCount();

 private:
  template <typename T>
  static QCoro::Task<T> valueOf(QCoro::Task<DbAnswer> done, std::shared_ptr<std::optional<T>> value) {
    co_await done;  // rethrows the job's DatabaseError
    co_return std::move(**value);
  }
};
