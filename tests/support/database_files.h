#pragma once
// The client's database file as other programs and damaged disks leave it: a
// connection of another program, and an index page overwritten with the file's
// header intact.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

namespace testing_support {

// Another program's connection to the file.
class OtherConnection {
 public:
  explicit OtherConnection(const QString& path) {
    sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
  }
  ~OtherConnection() { sqlite3_close(db_); }
  OtherConnection(const OtherConnection&) = delete;
  OtherConnection& operator=(const OtherConnection&) = delete;

  bool run(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  // The first column of the first row, -1 when there is none.
  qint64 number(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    qint64 value = -1;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      value = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return value;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Overwrites the first page of `index` with bytes no page holds; the file's header
// (its first page) stays as it was. The pages must be in the file, not in its log.
inline void overwriteIndexPage(const QString& path, const char* index) {
  qint64 page = 0;
  qint64 pageSize = 0;
  {
    OtherConnection db(path);
    page = db.number(std::string("SELECT rootpage FROM sqlite_master WHERE name = '") + index + "'");
    pageSize = db.number("PRAGMA page_size");
  }
  ASSERT_GT(page, 1);
  ASSERT_GT(pageSize, 0);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.seek((page - 1) * pageSize));
  ASSERT_EQ(file.write(QByteArray(int(pageSize), char(0xA5))), pageSize);
}

}  // namespace testing_support
