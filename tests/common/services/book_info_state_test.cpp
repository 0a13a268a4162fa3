#include "common/services/book_info_state.h"

#include "account_fixture.h"
#include "common/services/collection_service.h"
#include "common/services/history_service.h"
#include "common/services/user_service.h"

#include <QSignalSpy>

#include <functional>

namespace {

using account_testing::AccountTest;
using testing_support::await;

class BookInfoStateTest : public AccountTest {
 protected:
  static BookDetailResponse novel() {
    BookDetailResponse book{
        .bookId = QStringLiteral("2001"), .title = QStringLiteral("青石记"), .bookType = QStringLiteral("2")};
    for (const char* id : {"200101", "200102", "200103"})
      book.chapterInfos << ChapterInfo{.chapterId = QString::fromUtf8(id)};
    return book;
  }
};

TEST_F(BookInfoStateTest, TheChapterIndexFollowsTheStoredCurrentChapter) {
  struct Case {
    const char* stored;  // nullptr: none stored
    int chapterIndex;
  };
  // A stored chapter the book no longer has leaves a new state at -1.
  const Case cases[] = {{nullptr, 0}, {"200101", 0}, {"200103", 2}, {"200199", -1}};
  for (const Case& c : cases) {
    BookInfoCache::remove(QStringLiteral("2001"));
    StorageService::to().remove(QLatin1String(StorageKeys::kCurrentChapterOfBook) + QStringLiteral("2001"));
    if (c.stored) HistoryService::saveCurrentChapterId(QStringLiteral("2001"), QString::fromUtf8(c.stored));
    const std::shared_ptr<BookInfoState> state = BookInfoCache::put(novel());
    EXPECT_EQ(state->chapterIndex(), c.chapterIndex) << (c.stored ? c.stored : "none");
    EXPECT_EQ(state->book().title, QStringLiteral("青石记"));
  }
}

TEST_F(BookInfoStateTest, PuttingABookAgainRefillsTheStateItsWatchersHold) {
  // The shelf of the account signed in, as an earlier run stored it.
  signIn();
  await(
      StorageService::to().setString(QLatin1String(StorageKeys::kUserCollectsBookIds), QStringLiteral(R"(["2001"])")));
  await(StorageService::to().setString(QLatin1String(StorageKeys::kUserCollectsBookIdsOwner), QStringLiteral("10001")));
  restart();
  const std::shared_ptr<BookInfoState> state = BookInfoCache::put(novel());
  EXPECT_TRUE(state->collected());
  EXPECT_EQ(BookInfoCache::find(QStringLiteral("2001")), state);
  QSignalSpy index(state.get(), &BookInfoState::chapterIndexChanged);
  HistoryService::saveCurrentChapterId(QStringLiteral("2001"), QStringLiteral("200102"));
  BookDetailResponse renamed = novel();
  renamed.title = QStringLiteral("青石记（修订）");
  EXPECT_EQ(BookInfoCache::put(renamed), state);
  EXPECT_EQ(state->book().title, QStringLiteral("青石记（修订）"));
  ASSERT_EQ(index.count(), 1);
  EXPECT_EQ(index.at(0).at(0).toInt(), 1);
  // Forgotten here, still alive for whoever watches it.
  BookInfoCache::remove(QStringLiteral("2001"));
  EXPECT_EQ(BookInfoCache::find(QStringLiteral("2001")), nullptr);
  EXPECT_EQ(state->chapterIndex(), 1);
  EXPECT_NE(BookInfoCache::put(novel()), state);
}

// The shelf mark is the shelf of the account signed in: none while signed out,
// whatever list an earlier account left; that account's own once its list has come;
// none again at sign-out. Every holder of the state is told each change.
TEST_F(BookInfoStateTest, TheShelfMarkFollowsTheAccountSignedIn) {
  await(
      StorageService::to().setString(QLatin1String(StorageKeys::kUserCollectsBookIds), QStringLiteral(R"(["2001"])")));
  restart();
  const std::shared_ptr<BookInfoState> state = BookInfoCache::put(novel());
  QSignalSpy marks(state.get(), &BookInfoState::collectedChanged);
  EXPECT_FALSE(state->collected()) << "signed out, the book is on nobody's shelf";

  signIn();
  EXPECT_FALSE(state->collected()) << "the list left behind is not this account's";
  await(CollectionService::to().obtainUserCollectsBookIds());
  EXPECT_TRUE(state->collected());

  await(UserService::to().onLogout());
  EXPECT_FALSE(state->collected());
  ASSERT_EQ(marks.count(), 2);
  EXPECT_TRUE(marks.at(0).at(0).toBool());
  EXPECT_FALSE(marks.at(1).at(0).toBool());
}

TEST_F(BookInfoStateTest, AChapterChangedInPlaceReachesEveryHolder) {
  const std::shared_ptr<BookInfoState> state = BookInfoCache::put(novel());
  QSignalSpy changed(state.get(), &BookInfoState::chapterChanged);
  const auto buy = [](ChapterInfo& c) { c.lockIconStatus = ChapterLock::bought; };
  state->updateChapter(1, buy);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
  EXPECT_EQ(BookInfoCache::find(QStringLiteral("2001"))->book().chapterInfos[1].lockIconStatus, ChapterLock::bought);
  // The same mark again, or a chapter the book lacks, tells nobody.
  state->updateChapter(1, buy);
  state->updateChapter(3, buy);
  state->updateChapter(-1, buy);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_FALSE(state->book().chapterInfos[0].lockIconStatus.has_value());
}

// A reload fills the state in place and tells only what differs, so a view that redraws on a
// signal does not redraw (or lose its place) for an answer equal to what it shows.
TEST_F(BookInfoStateTest, AReloadTellsOnlyWhatChanged) {
  const std::shared_ptr<BookInfoState> state = BookInfoCache::put(novel());
  QSignalSpy book(state.get(), &BookInfoState::bookChanged);
  QSignalSpy chapter(state.get(), &BookInfoState::chapterChanged);
  struct Step {
    const char* what;
    std::function<void(BookDetailResponse&)> change;
    int books;
    QList<int> chapters;
  };
  const Step steps[] = {
      {"the same answer", [](BookDetailResponse&) {}, 0, {}},
      {"a chapter bought",
       [](BookDetailResponse& b) { b.chapterInfos[1].lockIconStatus = ChapterLock::bought; },
       0,
       {1}},
      {"a new title", [](BookDetailResponse& b) { b.title = QStringLiteral("新"); }, 1, {}},
      {"a chapter more",
       [](BookDetailResponse& b) { b.chapterInfos << ChapterInfo{.chapterId = QStringLiteral("4")}; },
       1,
       {}},
  };
  BookDetailResponse answer = novel();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    book.clear();
    chapter.clear();
    s.change(answer);
    EXPECT_EQ(BookInfoCache::put(answer), state);
    EXPECT_EQ(state->book(), answer);
    EXPECT_EQ(book.count(), s.books);
    QList<int> told;
    for (const QList<QVariant>& signal : chapter) told << signal.at(0).toInt();
    EXPECT_EQ(told, s.chapters);
  }
}

TEST_F(BookInfoStateTest, AStateNobodyHoldsIsForgotten) {
  { const std::shared_ptr<BookInfoState> shown = BookInfoCache::put(novel()); }
  EXPECT_EQ(BookInfoCache::find(QStringLiteral("2001")), nullptr);
  const std::shared_ptr<BookInfoState> held = BookInfoCache::findOrPut(novel());
  BookDetailResponse other = novel();
  other.title = QStringLiteral("别的");
  EXPECT_EQ(BookInfoCache::findOrPut(other), held) << "a held state is taken as it is";
  EXPECT_EQ(held->book().title, QStringLiteral("青石记"));
}

}  // namespace
