#include <gtest/gtest.h>

#include "data/entities/book_detail.h"
#include "entity_testing.h"

using namespace entity_testing;

namespace {
qint64 wireNumber(std::optional<ChapterLock> lock) { return lock ? static_cast<qint64>(*lock) : -1; }
}  // namespace

TEST(ChapterLock, OnlyAChapterThatMustBeBoughtIsLockedAndABuyOwnsIt) {
  struct Case {
    std::optional<ChapterLock> lock;
    bool locked;
    std::optional<ChapterLock> bought;
  };
  const Case cases[] = {
      {ChapterLock::none, false, ChapterLock::none},
      {ChapterLock::bought, false, ChapterLock::bought},
      {ChapterLock::mustBeBought, true, ChapterLock::bought},
      {std::nullopt, false, std::nullopt},
      {ChapterLock{7}, false, ChapterLock{7}},  // a value the server may add keeps its mark
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isLocked(c.lock), c.locked) << wireNumber(c.lock);
    EXPECT_EQ(afterPurchase(c.lock), c.bought) << wireNumber(c.lock);
  }
}

TEST(ChapterLock, IsReadFromItsWireNumberAsTheServerSendsIt) {
  struct Case {
    const char* json;
    std::optional<ChapterLock> lock;
  };
  const Case cases[] = {
      {R"({"lockIconStatus": 1})", ChapterLock::none},         {R"({"lockIconStatus": 2})", ChapterLock::bought},
      {R"({"lockIconStatus": 3})", ChapterLock::mustBeBought}, {R"({"lockIconStatus": 9})", ChapterLock{9}},
      {R"({"lockIconStatus": null})", std::nullopt},           {R"({})", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ChapterInfo::fromJson(json(c.json)).value().lockIconStatus, c.lock) << c.json;
  runCases({{"a lock sent as text fails", outcomeOf<ChapterInfo>(), R"({"lockIconStatus": "3"})",
             "fails at lockIconStatus: expected integer, found text"}});
}
