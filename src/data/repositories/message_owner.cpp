/*
 * Switches the message tables from one account to another by rewriting the subject column instead
 * of deleting rows. followSignedIn works out the user id and follow compares it with the owner
 * noted in the preferences, doing nothing when they agree. Otherwise one database job renames the
 * rows, and the new owner is noted after it.
 */
#include "data/repositories/message_owner.h"

#include "data/repositories/signed_in_user.h"
#include "data/repositories/text_preferences.h"
#include "data/service/database/local_database.h"
#include "data/service/database/sqlite_connection.h"

namespace {
constexpr const char* kMessageTables[] = {"message_subject", "message_body"};
}  // namespace

QString MessageOwner::current() { return TextPreferences::find().getString(QLatin1String(kOwnerKey)); }

QCoro::Task<> MessageOwner::followSignedIn() {
  const SignedInUser* user = SignedInUser::tryFind();
  // No user service, a signed-out user and a profile without an id all become the empty string,
  // which means nobody.
  const QString userId = user && user->isLogin() ? user->userId().value_or(QString()) : QString();
  return follow(userId);
}

QCoro::Task<> MessageOwner::follow(QString userId) {
  const QString owner = current();
  if (owner == userId) co_return;
  // The job is submitted at once, so statements that follow queue after it. It can run
  // twice (a second caller before the owner is noted): rows already aside stay as they are.
  const QString mark = QString(QChar(kMark));
  QCoro::Task<DbAnswer> job = LocalDatabase::run([owner, userId, mark](SqliteConnection& db) {
    db.transaction([&] {
      for (const char* table : kMessageTables) {
        const std::string name = std::string("\"") + table + "\"";
        // The old owner's rows must be set aside before the new owner's come back; in the other
        // order the returned rows, now without a mark, would be given to the old owner.
        if (!owner.isEmpty()) {
          db.execute("UPDATE " + name + " SET \"subject\" = ?1 || \"subject\" WHERE instr(\"subject\", ?2) = 0",
                     {DbValue(owner + mark), DbValue(mark)});
        }
        if (!userId.isEmpty()) {
          const QString prefix = userId + mark;
          // SQLite counts characters from 1. For user 42 the prefix is three characters long, so
          // the kept subject starts at character 4.
          db.execute(
              "UPDATE " + name + " SET \"subject\" = substr(\"subject\", ?2) WHERE substr(\"subject\", 1, ?3) = ?1",
              {DbValue(prefix), DbValue(qint64(prefix.size() + 1)), DbValue(qint64(prefix.size()))});
        }
      }
    });
    return DbAnswer{};
  });
  co_await std::move(job);
  // Noted only after the job has finished: if it throws, the old owner stays noted and the next
  // call tries again.
  TextPreferences::find().setString(QLatin1String(kOwnerKey), userId);
}
