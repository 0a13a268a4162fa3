// The client as a desktop process: real copies of the client on one profile
// against the sample service. The first runs; every later launch hands its files
// to it and ends, and the books the files become never share an id. A copy that
// holds the profile but does not answer keeps it: a later launch says so and
// ends, as does a launch on a profile folder that cannot be written.

#include "client_program.h"
#include "pages/global/startup_notice.h"
#include "support/client_processes.h"
#include "support/small_disk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <csignal>
#include <map>
#include <set>

using testing_support::spinUntil;

namespace {

struct Chapter {
  std::string bookId;
  std::string chapterId;
  std::string name;
  int status;
};

// The chapters in the running copy's database, read as another program would.
std::vector<Chapter> chaptersIn(const QString& database) {
  std::vector<Chapter> chapters;
  if (!QFileInfo::exists(database)) return chapters;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return chapters;
  }
  sqlite3_busy_timeout(db, 1000);
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT book_id, chapter_id, chatper_name, status FROM local_chapter", -1, &s, nullptr) ==
      SQLITE_OK) {
    while (sqlite3_step(s) == SQLITE_ROW) {
      auto text = [&](int i) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, i))); };
      chapters.push_back({text(0), text(1), text(2), sqlite3_column_int(s, 3)});
    }
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return chapters;
}

class SingleInstanceTest : public testing_support::ClientProcesses {
 protected:
  Copy& launch(const QStringList& files) {
    return ClientProcesses::launch(QStringLiteral(ORVELLE_CLIENT_PROGRAM), files);
  }
  // Waits until the running copy has imported `books` books, each chapter done.
  std::vector<Chapter> imported(size_t books) {
    std::vector<Chapter> chapters;
    spinUntil(
        [&] {
          chapters = chaptersIn(profile() + "/databases/my_database.db");
          std::set<std::string> ids;
          for (const Chapter& c : chapters) {
            if (c.status != 3) return false;
            ids.insert(c.bookId);
          }
          return ids.size() >= books;
        },
        120'000);
    return chapters;
  }
  void writeText(const QString& name, const QByteArray& text) {
    QFile file(home.path() + "/in/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
};

TEST_F(SingleInstanceTest, LaterLaunchesHandTheirFilesToTheRunningCopyAndEndAndNoBookIdCollides) {
  writeText("甲.txt", QString(120, QChar(0x7532)).toUtf8());
  writeText("乙.txt", QString(130, QChar(0x4E59)).toUtf8());
  writeText("丙.txt", QString(140, QChar(0x4E19)).toUtf8());
  Copy& first = launch({});
  ASSERT_TRUE(running()) << first.err.toStdString();

  // Two launches at once, each with a file given as a double click gives it (relative to its folder).
  Copy& second = launch({"甲.txt"});
  Copy& third = launch({"乙.txt"});
  for (Copy* copy : {&second, &third}) {
    ASSERT_TRUE(ended(*copy));
    EXPECT_EQ(copy->process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(copy->process->exitCode(), 0) << copy->err.toStdString();
  }
  EXPECT_EQ(first.process->state(), QProcess::Running) << "the running copy goes on";

  const std::vector<Chapter> chapters = imported(2);
  std::map<std::string, std::set<std::string>> namesOfBook;
  std::set<std::pair<std::string, std::string>> chapterIds;
  for (const Chapter& c : chapters) {
    namesOfBook[c.bookId].insert(c.name);
    EXPECT_TRUE(chapterIds.insert({c.bookId, c.chapterId}).second) << "chapter id twice: " << c.chapterId;
  }
  ASSERT_EQ(namesOfBook.size(), 2u) << "each file its own book";
  std::set<std::string> names;
  for (const auto& [book, own] : namesOfBook) {
    EXPECT_EQ(own.size(), 1u) << book << " holds another file's chapters";
    names.insert(own.begin(), own.end());
  }
  EXPECT_EQ(names, (std::set<std::string>{"甲_0.txt", "乙_0.txt"}));

  // A copy killed outright leaves its lock and socket: the next launch runs in its place.
  signal(first, SIGKILL);
  ASSERT_TRUE(ended(first));
  Copy& fourth = launch({"丙.txt"});
  std::set<std::string> books;
  for (const Chapter& c : imported(3)) books.insert(c.bookId);
  EXPECT_EQ(books.size(), 3u) << fourth.err.toStdString();
  EXPECT_EQ(fourth.process->state(), QProcess::Running);
}

// Frozen (stopped, as a hung copy is to its peers), the first copy keeps the
// profile: the later launch tries to hand over for its whole wait, then tells the
// user and ends without starting, and the first, once it runs again, goes on.
TEST_F(SingleInstanceTest, ACopyThatDoesNotAnswerKeepsTheProfileAndALaterLaunchSaysSoAndEnds) {
  Copy& first = launch({});
  ASSERT_TRUE(running()) << first.err.toStdString();
  signal(first, SIGSTOP);

  Copy& second = launch({});
  const QByteArray said = QByteArray(StartupNotice::kNotAnswering);
  ASSERT_TRUE(spinUntil([&] { return second.err.contains(said); }, 120'000)) << second.err.toStdString();
  EXPECT_FALSE(second.err.contains("without the one-copy guard"));
  EXPECT_EQ(second.process->state(), QProcess::Running) << "the message waits for the user";
  // Ended as a person closes the message: it started nothing.
  signal(second, SIGTERM);
  ASSERT_TRUE(ended(second));
  EXPECT_EQ(second.process->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.process->exitCode(), 1);

  signal(first, SIGCONT);
  Copy& third = launch({});
  ASSERT_TRUE(ended(third));
  EXPECT_EQ(third.process->exitCode(), 0) << "handed over to the first again: " << third.err.toStdString();
  EXPECT_EQ(first.process->state(), QProcess::Running);
}

// A profile folder that cannot be written is named as such, not as another copy
// that does not answer nor as a start-up failure of the database.
TEST_F(SingleInstanceTest, AProfileFolderThatCannotBeWrittenGetsItsOwnMessageAndNothingStarts) {
  // Root writes through file modes; only a read-only mount stops it.
  std::unique_ptr<testing_support::SmallDisk> disk;
  QString data = home.path() + "/.local/share";
  if (::geteuid() == 0) {
    disk = std::make_unique<testing_support::SmallDisk>(4 * 1024 * 1024);
    if (!disk->mounted())
      GTEST_SKIP() << "as root only a read-only mount stops a write: " << disk->whyNot().toStdString();
    data = disk->path();
    environment.insert("XDG_DATA_HOME", data);
  }
  const QString folder = data + "/orvelle/orvelle";
  ASSERT_TRUE(QDir().mkpath(folder));
  if (disk) {
    ASSERT_TRUE(disk->setReadOnly(true));
  } else {
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  }

  Copy& copy = launch({});
  const QByteArray said = StartupNotice::profileUnwritable(folder).toUtf8();
  EXPECT_TRUE(spinUntil([&] { return copy.err.contains(said); }, 120'000)) << copy.err.toStdString();
  signal(copy, SIGTERM);
  ASSERT_TRUE(ended(copy));
  EXPECT_EQ(copy.process->exitCode(), 1);
  EXPECT_FALSE(copy.err.contains("启动失败")) << copy.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(folder + "/databases")) << "the start never reached the database";
  EXPECT_TRUE(service.requests().empty()) << "nor the service";
  if (disk) {
    disk->setReadOnly(false);
  } else {
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
}

}  // namespace
