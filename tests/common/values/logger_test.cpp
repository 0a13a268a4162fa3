/*
 * Checks which messages reach the sink and in what form. The fixture installs a sink that collects
 * records, the tests log through a development, a release or the global logger, and then read what
 * was collected.
 */
#include "platform/logger.h"

#include <gtest/gtest.h>

namespace {

struct Captured {
  LogLevel level;
  QStringList lines;
};

class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogManager::setSink([this](LogLevel level, const QStringList& lines) { records.push_back({level, lines}); });
  }
  // The sink is global and captures this fixture, so it has to go before the fixture does, or a
  // later message would write into a dead object.
  void TearDown() override { LogManager::setSink({}); }
  std::vector<Captured> records;
};

TEST_F(LoggerTest, ADevelopmentLoggerPrintsEveryLevelAsReadableRecords) {
  const Logger development(true);
  development.debug(QStringLiteral("d"));
  development.info(QStringLiteral("[GET] http://127.0.0.1/portal/pageConfig takes 501 ms"));
  development.error(QStringLiteral("first\nsecond"));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].level, LogLevel::debug);
  EXPECT_EQ(records[1].level, LogLevel::info);
  EXPECT_EQ(records[2].level, LogLevel::error);
  // A record starts with a header line, and each line of the message follows, indented by two
  // spaces. The header is matched by its beginning alone, as the rest is not fixed here.
  EXPECT_TRUE(records[1].lines.at(0).startsWith(QStringLiteral("[INFO "))) << records[1].lines.at(0).toStdString();
  EXPECT_EQ(records[1].lines.at(1), QStringLiteral("  [GET] http://127.0.0.1/portal/pageConfig takes 501 ms"));
  EXPECT_EQ(records[2].lines.mid(1), (QStringList{"  first", "  second"}));
}

TEST_F(LoggerTest, AReleaseLoggerWritesNothing) {
  const Logger release(false);
  release.debug(QStringLiteral("d"));
  release.info(QStringLiteral("i"));
  release.error(QStringLiteral("e"));
  EXPECT_TRUE(records.empty());
}

TEST_F(LoggerTest, TheGlobalLoggerFollowsTheBuild) {
  logger().info(QStringLiteral("hello"));
  EXPECT_EQ(records.size(), Logger::kDevelopmentBuild ? 1u : 0u);
}

}  // namespace
