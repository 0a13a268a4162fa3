// The client as a desktop process: real copies of the client on one profile
// against the sample service. The first runs; every later launch hands its files
// to it and ends, and the books the files become never share an id.

#include "platform/single_instance.h"
#include "client_program.h"
#include "sample_service.h"
#include "support/async.h"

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

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(service.start(&error)) << error;
    for (const std::string& root : service.apiRoots()) roots << "--api-root" << QString::fromStdString(root);
    for (const std::string& root : service.backupRoots()) roots << "--backup-root" << QString::fromStdString(root);
    roots << "--static-root" << QString::fromStdString(service.root("static"));
    roots << "--web-root" << QString::fromStdString(service.root("web"));
    roots << "--probe-url" << QString::fromStdString(service.root("probe"));
    environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", home.path() + "/.local/share");
    environment.insert("XDG_CONFIG_HOME", home.path() + "/.config");
    environment.insert("XDG_CACHE_HOME", home.path() + "/.cache");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
  }
  void TearDown() override {
    for (auto& copy : copies) {
      if (copy->state() != QProcess::NotRunning) {
        copy->kill();
        copy->waitForFinished();
      }
    }
    service.stop();
  }

  QProcess& launch(const QStringList& files) {
    auto& copy = copies.emplace_back(std::make_unique<QProcess>());
    copy->setProcessEnvironment(environment);
    copy->setWorkingDirectory(home.path() + "/in");
    copy->setProcessChannelMode(QProcess::SeparateChannels);
    copy->start(QStringLiteral(ORVELLE_CLIENT_PROGRAM), roots + files);
    EXPECT_TRUE(copy->waitForStarted());
    return *copy;
  }
  // Waits until a copy holds the profile's lock and listens.
  bool running() {
    const QString socket = QDir::tempPath() + QLatin1Char('/') + platform::SingleInstance::serverName(profile());
    return spinUntil(
        [&] { return QFileInfo::exists(platform::SingleInstance::lockPath(profile())) && QFileInfo::exists(socket); });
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
  QString profile() const { return home.path() + "/.local/share/orvelle/orvelle"; }
  void writeText(const QString& name, const QByteArray& text) {
    QDir().mkpath(home.path() + "/in");
    QFile file(home.path() + "/in/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

  sample::SampleService service;
  QTemporaryDir home;
  QStringList roots;
  QProcessEnvironment environment;
  std::vector<std::unique_ptr<QProcess>> copies;
};

TEST_F(SingleInstanceTest, LaterLaunchesHandTheirFilesToTheRunningCopyAndEndAndNoBookIdCollides) {
  writeText("甲.txt", QString(120, QChar(0x7532)).toUtf8());
  writeText("乙.txt", QString(130, QChar(0x4E59)).toUtf8());
  writeText("丙.txt", QString(140, QChar(0x4E19)).toUtf8());
  QProcess& first = launch({});
  ASSERT_TRUE(running()) << first.readAllStandardError().toStdString();

  // Two launches at once, each with a file given as a double click gives it (relative to its folder).
  QProcess& second = launch({"甲.txt"});
  QProcess& third = launch({"乙.txt"});
  for (QProcess* copy : {&second, &third}) {
    ASSERT_TRUE(copy->waitForFinished(60'000));
    EXPECT_EQ(copy->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(copy->exitCode(), 0) << copy->readAllStandardError().toStdString();
  }
  EXPECT_EQ(first.state(), QProcess::Running) << "the running copy goes on";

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
  ::kill(pid_t(first.processId()), SIGKILL);
  first.waitForFinished();
  QProcess& fourth = launch({"丙.txt"});
  std::set<std::string> books;
  for (const Chapter& c : imported(3)) books.insert(c.bookId);
  EXPECT_EQ(books.size(), 3u) << fourth.readAllStandardError().toStdString();
  EXPECT_EQ(fourth.state(), QProcess::Running);
}

}  // namespace
