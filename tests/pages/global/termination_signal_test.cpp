// The client ended by a signal (a desktop log-out's SIGTERM, a terminal's Ctrl+C)
// ends as when its window is closed: the preference it changed in its last
// second, still waiting in memory for its write, is in the file afterwards.

#include "client_slow_clock_program.h"
#include "support/client_processes.h"

#include <QFile>

#include <nlohmann/json.hpp>

namespace {

class TerminationSignalTest : public testing_support::ClientProcesses {};

TEST_F(TerminationSignalTest, ASignalToEndWritesThePreferencesChangedInTheLastSecond) {
  const struct {
    const char* name;
    int number;
  } endings[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}};
  for (const auto& sent : endings) {
    SCOPED_TRACE(sent.name);
    const QString preferences = profile() + "/preferences.json";
    QFile::remove(preferences);
    Copy& copy = launch(QStringLiteral(ORVELLE_CLIENT_SLOW_CLOCK_PROGRAM), {});
    ASSERT_TRUE(spinUntil([&] { return copy.out.contains("changed\n"); }, 120'000)) << copy.err.toStdString();

    signal(copy, sent.number);
    ASSERT_TRUE(ended(copy));
    EXPECT_EQ(copy.process->exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
    EXPECT_EQ(copy.process->exitCode(), 0) << copy.err.toStdString();
    QFile file(preferences);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "nothing was written";
    const auto stored = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    ASSERT_TRUE(stored.is_object());
    EXPECT_EQ(stored.value("current_chapter_of_bookbook-of-the-last-second", std::string()), "chapter-7")
        << stored.dump();
  }
}

}  // namespace
