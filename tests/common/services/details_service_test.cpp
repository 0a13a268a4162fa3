/*
 * Tests what the book details service does with a book: opening a reader or the player, asking for
 * a purchase, moving the current chapter, showing the chapter sheet, toggling the shelf mark and
 * loading details. The fixture swaps in a recording player, collects pop-up events and opens a
 * local database in a temporary directory, so results show up as pushed routes, recorded starts,
 * events and cached states. BookInfoCache ties most tests together: it holds one BookInfoState per
 * book id, and tests compare pointers to show that a load updates that state in place instead of
 * replacing it.
 */
#include "common/services/details_service.h"

#include "account_fixture.h"
#include "common/extension/sliding_sheet.h"
#include "common/services/history_service.h"
#include "common/utils/list/chapter_title_list_controllor.h"
#include "common/utils/player/player_manager.h"
#include "common/utils/pop/bottom_pop_event.h"
#include "common/utils/pop/page_host.h"
#include "data/modle/local_book.h"
#include "data/modle/local_chatper.h"
#include "data/service/api/proxy_interface_service.h"
#include "data/service/database/database_service.h"
#include "data/service/database/local_database.h"
#include "platform/clock.h"
#include "platform/event_bus.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

namespace {

using account_testing::AccountTest;
using testing_support::await;

// Records what playback was asked to start.
class RecordingPlayer : public PlayerManager {
 public:
  // One call's arguments, kept so that a test can check them after the call under test has
  // returned.
  struct Start {
    int handlerIndex;
    int chapterIndex;
    QVariantMap playlist;
  };
  // The body never suspends and a QCoro task starts running when called, so the start is already
  // recorded when the call returns. That lets tests check starts straight after a jump without
  // awaiting.
  QCoro::Task<> initPlaylistAndPlay(int handlerIndex, int chapterIndex, QVariantMap playlist) override {
    starts.push_back({handlerIndex, chapterIndex, std::move(playlist)});
    co_return;
  }
  std::vector<Start> starts;
};

using States = std::vector<std::shared_ptr<BookInfoState>>;

// Every state of a details stream, and whether it ended with an error.
QCoro::Task<> drain(QCoro::AsyncGenerator<std::shared_ptr<BookInfoState>> stream, States* states, bool* failed) {
  // States received before an error stay in the list, and the error becomes a flag, so one call
  // can check both. The two pointers must stay valid until the stream ends, which statesOf()
  // ensures by awaiting this task.
  try {
    // Both begin() and the increment are awaited, since either may have to wait for the next
    // answer or rethrow the stream's error.
    for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) states->push_back(*it);
  } catch (const std::exception&) {
    *failed = true;
  }
}

class DetailsServiceTest : public AccountTest {
 protected:
  // The database opens only after the base fixture is up, and TearDown() undoes this in reverse.
  void SetUp() override {
    AccountTest::SetUp();
    await(LocalDatabase::init(dir.filePath(QStringLiteral("my_database.db"))));
  }
  void TearDown() override {
    // Requests still under way are settled before the database closes, so that none of them
    // finishes against a closed one.
    settleRequests();
    await(LocalDatabase::close());
    AccountTest::TearDown();
  }

  // Runs the stream to its end and returns its states in order, repeats included. A caller that
  // passes no flag does not learn of an error and sees only the states that came before it.
  States statesOf(const QString& bookId, bool* failed = nullptr) {
    States states;
    bool endedWithError = false;
    await(drain(DetailsService::to().initData(bookId), &states, &endedWithError));
    if (failed) *failed = endedWithError;
    return states;
  }

  // An imported novel with two chapters in the local tables.
  static QString importedNovel() {
    // Ids of this form are looked up in the local tables; the tests check that no request is sent
    // for them.
    const QString bookId = QStringLiteral("i_book_2_20240101120000");
    await(DatabaseService::insert(LocalBook{.bookId = bookId,
                                            .bookName = QStringLiteral("导入的书"),
                                            .bookType = QStringLiteral("2"),
                                            .turnWay = 0,
                                            .remote = 0}));
    // Gives chapters i_1 and i_2, each using its sort value in its id.
    for (qint64 sort : {1, 2}) {
      await(DatabaseService::insert(LocalChatper{.chapterId = QStringLiteral("i_%1").arg(sort),
                                                 .chatperName = QStringLiteral("章"),
                                                 .bookId = bookId,
                                                 .basePath = QStringLiteral("/imports"),
                                                 .status = DownloadStatus::done,
                                                 .sort = sort}));
    }
    return bookId;
  }

  void putServices() override {
    AccountTest::putServices();
    // The player is put as PlayerManager, the type it is looked up by, instead of under its own
    // class. The downcast is valid because the object just handed over is a RecordingPlayer.
    // Services owns it, so the pointer kept here is good only until the services are reset.
    player = &static_cast<RecordingPlayer&>(
        platform::Services::put<PlayerManager>(std::unique_ptr<PlayerManager>(new RecordingPlayer)));
    platform::Services::put(std::make_unique<DetailsService>());
    // Events are only collected here and arrive after the call that fired them, so tests wait for
    // popUps to fill.
    BUS().on<BottomPopEvent>(&context, [this](const BottomPopEvent& event) { popUps.push_back(event); });
  }

  // A book of the type with three chapters: online, readable only after download, and that one downloaded.
  static BookDetailResponse book(const char* bookType) {
    // Tests address the chapters by position: 0 is c1, 1 is c2 and 2 is c3. Only c2 must be
    // bought. The turnWay of 1 is looked for again in the reader's arguments.
    BookDetailResponse b{.bookId = QStringLiteral("b1"),
                         .title = QStringLiteral("书"),
                         .bookCover = QStringLiteral("http://covers/b1.jpg"),
                         .bookType = QString::fromUtf8(bookType),
                         .author = QStringLiteral("作者"),
                         .turnWay = 1};
    b.chapterInfos << ChapterInfo{.chapterId = QStringLiteral("c1"), .lockIconStatus = ChapterLock::none}
                   << ChapterInfo{.chapterId = QStringLiteral("c2"),
                                  .lockIconStatus = ChapterLock::mustBeBought,
                                  .supportOnline = 0}
                   << ChapterInfo{.chapterId = QStringLiteral("c3"),
                                  .lockIconStatus = ChapterLock::bought,
                                  .supportOnline = 0,
                                  .downloaded = true};
    return b;
  }

  // Holds the database file. As a member it outlives TearDown(), which closes the database before
  // the directory is removed.
  QTemporaryDir dir;
  RecordingPlayer* player = nullptr;
  std::vector<BottomPopEvent> popUps;
};

TEST_F(DetailsServiceTest, ReadingJumpsOpenTheReaderThePlayerOrTheDownloadPage) {
  // An empty handler means playback must not start, and an empty chapterId means the reader's
  // arguments are not checked for that row.
  struct Case {
    const char* bookType;
    ReadingJump jump;
    QStringList routes;
    std::optional<int> handler;  // the player's handler when playback starts
    QString chapterId;           // the reader's "chapterId"
    bool downloadTip;
  };
  const QString c1 = QStringLiteral("c1");
  const QString c3 = QStringLiteral("c3");
  // Without listening, type 1 opens /read, types 2 and 3 open /read_book, type 4 plays, and type 9
  // stands for a type with no reader of its own and opens /application. Rows with no routes expect
  // neither a page nor playback.
  const Case cases[] = {
      {"1", {.chapterIndex = 0}, {"/read"}, std::nullopt, c1, false},
      {"2", {.chapterId = c1}, {"/read_book"}, std::nullopt, c1, false},
      {"3", {.chapterIndex = 0}, {"/read_book"}, std::nullopt, c1, false},
      {"9", {.chapterIndex = 0}, {"/application"}, std::nullopt, c1, false},
      // Readable only after download: a tip and the download page; once downloaded it reads.
      {"2", {.chapterIndex = 1}, {"/download"}, std::nullopt, QString(), true},
      {"2", {.chapterId = c3}, {"/read_book"}, std::nullopt, c3, false},
      // Listening: speech synthesis for a novel, the audio player for the rest; an audio book always plays.
      {"2", {.chapterIndex = 1, .isListen = true}, {"/player"}, 0, QString(), false},
      {"3", {.chapterId = c1, .isListen = true}, {"/player"}, 1, QString(), false},
      {"4", {.chapterIndex = 2}, {"/player"}, 1, QString(), false},
      // The index wins over the id; nothing found or nothing given: nothing happens.
      {"1", {.chapterId = c1, .chapterIndex = 2}, {"/read"}, std::nullopt, c3, false},
      {"1", {.chapterId = QStringLiteral("gone")}, {}, std::nullopt, QString(), false},
      {"1", {}, {}, std::nullopt, QString(), false},
      {"1", {.chapterIndex = 7}, {}, std::nullopt, QString(), false},
      // Not even listening: -1 is the index while the current chapter is unknown.
      {"2", {.chapterIndex = -1, .isListen = true}, {}, std::nullopt, QString(), false},
      {"4", {.chapterIndex = 3}, {}, std::nullopt, QString(), false},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.bookType) + " " + c.jump.chapterId.value_or("-").toStdString() + " " +
                              std::to_string(c.jump.chapterIndex.value_or(-1));
    while (navigator->canPop()) navigator->pop();
    navigator->pop();
    // The logs are emptied for each row, since the checks below look at the first entry and would
    // otherwise see an earlier row's.
    pushed.names.clear();
    pushed.arguments.clear();
    player->starts.clear();
    const BookDetailResponse b = book(c.bookType);
    // The jump is not awaited: its route, its arguments and any player start must be there when it
    // returns.
    DetailsService::to().jumpToReading(b, c.jump);
    EXPECT_EQ(pushed.names, c.routes) << label;
    EXPECT_EQ(player->starts.size(), c.handler ? 1u : 0u) << label;
    if (c.handler && !player->starts.empty()) {
      EXPECT_EQ(player->starts.front().handlerIndex, *c.handler) << label;
      EXPECT_EQ(player->starts.front().chapterIndex,
                c.jump.chapterIndex.value_or(*DetailsService::findChapterIndexByChatperId(b, *c.jump.chapterId)));
    }
    // The reader gets the resolved chapter's id even when the jump named an index: index 2 arrives
    // as c3. The whole book travels along, so the page need not load it again.
    if (!c.chapterId.isEmpty() && !pushed.arguments.isEmpty()) {
      const QVariantMap& arguments = pushed.arguments.first();
      EXPECT_EQ(arguments.value(QStringLiteral("chapterId")).toString(), c.chapterId) << label;
      EXPECT_EQ(arguments.value(QStringLiteral("turnWay")).toLongLong(), 1) << label;
      EXPECT_EQ(arguments.value(QStringLiteral("book")).value<BookDetailResponse>(), b) << label;
    }
    if (c.downloadTip) {
      EXPECT_EQ(tipShown(), std::pair(QStringLiteral("提示"), QStringLiteral("此章节只支持下载后观看"))) << label;
      // The download page also receives the whole book, not just its id.
      EXPECT_EQ(pushed.arguments.first().value(QStringLiteral("book")).value<BookDetailResponse>(), b) << label;
    }
  }
}

TEST_F(DetailsServiceTest, PlaybackGetsTheBooksPlaylist) {
  const BookDetailResponse b = book("4");
  DetailsService::to().play(2, b);
  ASSERT_EQ(player->starts.size(), 1u);
  const QVariantMap& playlist = player->starts.front().playlist;
  EXPECT_EQ(playlist.value(QStringLiteral("bookId")).toString(), QStringLiteral("b1"));
  EXPECT_EQ(playlist.value(QStringLiteral("author")).toString(), QStringLiteral("作者"));
  EXPECT_EQ(playlist.value(QStringLiteral("bookName")).toString(), QStringLiteral("书"));
  EXPECT_EQ(playlist.value(QStringLiteral("bookCover")).toString(), QStringLiteral("http://covers/b1.jpg"));
  EXPECT_EQ(playlist.value(QStringLiteral("bookType")).toString(), QStringLiteral("4"));
  // QVariant gives an empty list when it holds an unrelated type, so equality with three chapters
  // checks the stored type as well as the contents.
  EXPECT_EQ(playlist.value(QStringLiteral("list")).value<QList<ChapterInfo>>(), b.chapterInfos);
  // play() only starts playback. Opening the /player page is the part that jumpToReading() adds.
  EXPECT_TRUE(pushed.names.isEmpty());
}

TEST_F(DetailsServiceTest, OnlyAChapterThatMustBeBoughtRaisesThePurchasePopUp) {
  const std::shared_ptr<BookInfoState> shared = BookInfoCache::put(book("2"));
  // The event carries this page's address, so the page has to live until the events have been
  // checked.
  PageHost page({});
  // Of these only index 1, chapter c2, must be bought. Chapters 0 and 2 are free to read or
  // already bought, and 3 and -1 lie outside the three chapters and must be ignored.
  for (int index : {0, 1, 2, 3, -1})
    await(DetailsService::to().popUpPayWidget(QStringLiteral("b1"), index, shared, &page));
  // Without the caller's state the one held for the book is taken.
  await(DetailsService::to().popUpPayWidget(QStringLiteral("b1"), 1, nullptr, &page));
  // Without a page nothing asks.
  await(DetailsService::to().popUpPayWidget(QStringLiteral("b1"), 1, shared, nullptr));
  // Events are delivered later, so the test waits for two and then requires exactly two: one from
  // the loop and one from the call without a state.
  ASSERT_TRUE(testing_support::spinUntil([&] { return popUps.size() >= 2; }));
  ASSERT_EQ(popUps.size(), 2u);
  for (const BottomPopEvent& event : popUps) {
    EXPECT_EQ(event.type, BottomPopEventType::payLimiting);
    EXPECT_EQ(event.host, &page) << "the request names the page that asked";
    // Stops the test here on null, because the next checks dereference the purchase.
    ASSERT_NE(event.purchase(), nullptr);
    EXPECT_EQ(event.purchase()->chapterIndex, 1);
    // The book's one state: what the sheet marks as bought, every view of the book sees.
    EXPECT_EQ(event.purchase()->pb, shared);
  }
}

TEST_F(DetailsServiceTest, MakingAChapterCurrentMovesTheCachedState) {
  const std::shared_ptr<BookInfoState> state = BookInfoCache::put(book("2"));
  EXPECT_EQ(state->chapterIndex(), 0);
  // The id goes to the stored history and the index to the cached state, so the caller must pass a
  // matching pair; c3 is at index 2.
  DetailsService::to().setCurrentChapterId(QStringLiteral("b1"), QStringLiteral("c3"), 2);
  EXPECT_EQ(state->chapterIndex(), 2);
  EXPECT_EQ(HistoryService::getCurrentChapterId(QStringLiteral("b1")), QStringLiteral("c3"));
  // An uncached book only stores it.
  DetailsService::to().setCurrentChapterId(QStringLiteral("b2"), QStringLiteral("x"), 4);
  EXPECT_EQ(HistoryService::getCurrentChapterId(QStringLiteral("b2")), QStringLiteral("x"));
  // Storing the chapter must not create a cache entry for a book that nobody has loaded.
  EXPECT_EQ(BookInfoCache::find(QStringLiteral("b2")), nullptr);
}

TEST_F(DetailsServiceTest, TheChapterSheetShowsTheChosenOrCurrentChapterAndOpensAndClosesInTurn) {
  QWidget page;
  page.resize(375, 812);
  SlidingSheetController sheetController;
  SlidingSheet sheet(&sheetController, nullptr, 500, &page);
  page.show();
  ChapterTitleListControllor list;
  list.setOrderBy(1);
  int told = 0;
  // Counts the list's notifications. Every call below must cause exactly one, whether the sheet
  // opens or closes.
  QObject::connect(&list, &ChapterTitleListControllor::changed, [&] { ++told; });

  const auto first = BookInfoCache::put(book("2"));  // no stored chapter: the first is current
  // Stored before the book is cached. No chapter of the book has this id, so its current chapter
  // is unknown, index -1, and not the first one.
  HistoryService::saveCurrentChapterId(QStringLiteral("b2"), QStringLiteral("gone"));
  BookDetailResponse other = book("2");
  other.bookId = QStringLiteral("b2");
  const auto unknown = BookInfoCache::put(other);  // its stored chapter is not in the book: not known
  struct Case {
    const char* bookId;
    std::optional<int> chapterIndex;
    int shown;
  } cases[] = {
      {"b1", 2, 2},             // the caller's chapter first
      {"b1", std::nullopt, 0},  // then the cached book's current one
      {"b2", std::nullopt, -1},
      {"b9", std::nullopt, 0},  // an uncached book: the first
  };
  // The calls act as a toggle, so the four rows open, close, open and close the sheet. The list is
  // updated on closing calls too.
  bool open = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bookId);
    const int toldBefore = told;
    await(DetailsService::to().popChapterListBottom(&sheetController, &list, QString::fromUtf8(c.bookId),
                                                    c.chapterIndex));
    open = !open;
    EXPECT_EQ(list.chapterIndex(), c.shown);
    // The scroll offset is the index times the row height, so chapter 2 sits two rows down and the
    // unknown chapter gives minus one row.
    EXPECT_EQ(list.offset(), c.shown * ChapterTitleListControllor::kItemExtent);
    EXPECT_EQ(list.order(), 1) << "the order stays";
    EXPECT_EQ(told, toldBefore + 1);
    EXPECT_EQ(sheetController.isPanelOpen(), open);
    // An exact 0 or 1 is expected, so the awaited call must not finish before the sheet has come
    // to rest.
    EXPECT_EQ(sheet.openFraction(), open ? 1.0 : 0.0);
  }
}

TEST_F(DetailsServiceTest, TheShelfToggleFlipsTheMarkOnlyWhenTheShelfChanged) {
  await(DetailsService::to().collection(QStringLiteral("2001")));  // not cached: nothing
  BookDetailResponse novel = book("2");
  novel.bookId = QStringLiteral("2001");
  // Put in the cache because the toggle works on the cached state; the call above, made while it
  // was empty, had nothing to flip.
  const std::shared_ptr<BookInfoState> state = BookInfoCache::put(novel);
  EXPECT_FALSE(state->collected());
  await(DetailsService::to().collection(QStringLiteral("2001")));
  // A signed-out user is sent to the sign-in page and the mark stays, since the shelf did not
  // change.
  EXPECT_EQ(pushed.names, QStringList{"/sign_in"});
  EXPECT_FALSE(state->collected());

  signIn();
  // The shelf load fails: the mark stays.
  service.setFault("api0", "/portal/obtainUserCollectsBookIds", {sample::FaultKind::Status, 503});
  await(DetailsService::to().collection(QStringLiteral("2001")));
  EXPECT_FALSE(state->collected());
  // Without this the next toggles would meet the same 503 and the mark could not move.
  service.clearFaults();
  // The user's shelf holds 2001 already, but the mark said otherwise: it is added (a set keeps it once).
  await(DetailsService::to().collection(QStringLiteral("2001")));
  EXPECT_TRUE(state->collected());
  await(DetailsService::to().collection(QStringLiteral("2001")));
  EXPECT_FALSE(state->collected());
  // The mark and the shelf must agree: after the second toggle the book is gone from both.
  EXPECT_FALSE(CollectionService::to().ifContains(QStringLiteral("2001")));
  // Still the single redirect from before signing in; neither the failed load nor the later
  // toggles sent the user there again.
  EXPECT_EQ(pushed.names, QStringList{"/sign_in"});
}

TEST_F(DetailsServiceTest, TheDetailsStreamFillsTheOneStateOfTheBookWithEachAnswer) {
  BookDetailResponse stale{.bookId = QStringLiteral("2001"), .title = QStringLiteral("旧的")};
  const std::shared_ptr<BookInfoState> old = BookInfoCache::put(stale);
  // Attached after the stale book was put, so it counts only what the stream changes.
  QSignalSpy changed(old.get(), &BookInfoState::bookChanged);
  const States states = statesOf(QStringLiteral("2001"));
  ASSERT_EQ(states.size(), 1u);  // nothing stored yet: the service's answer alone
  EXPECT_EQ(states.front(), old) << "a holder of the book never keeps a detached copy";
  EXPECT_EQ(BookInfoCache::find(QStringLiteral("2001")), old);
  EXPECT_EQ(old->book().bookId, QStringLiteral("2001"));
  EXPECT_FALSE(old->book().chapterInfos.isEmpty());
  // One signal for the step from the stale book to the service's answer.
  EXPECT_EQ(changed.count(), 1);
  // Opened again once the stored answer has aged: the stored one, then the service's, both in
  // the same state, and the same answers twice tell its holders nothing.
  platform::Clock::advance(ProxyInterfaceService::kStreamLifetimeMs + 1000);
  QSignalSpy chapters(old.get(), &BookInfoState::chapterChanged);
  const States again = statesOf(QStringLiteral("2001"));
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again.front(), old);
  EXPECT_EQ(again.back(), old);
  // The count is still the one from the first opening. Filling the state with an equal book must
  // stay silent, or every reopening would refresh all its holders.
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(chapters.count(), 0);
  // One request per opening: the stored answer that came first the second time cost none.
  EXPECT_EQ(service.requestsTo("/portal/bookDetail").size(), 2u);
}

TEST_F(DetailsServiceTest, AnImportedBookComesFromTheLocalTablesOnceOrFailsWhenGone) {
  const QString bookId = importedNovel();
  const States states = statesOf(bookId);
  // There is no stored answer followed by a fresh one here; the local tables give a single state.
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states.front()->book().title, QStringLiteral("导入的书"));
  EXPECT_EQ(states.front()->book().chapterInfos.size(), 2);
  EXPECT_EQ(BookInfoCache::find(bookId), states.front());
  EXPECT_TRUE(service.requests().empty());

  bool failed = false;
  EXPECT_TRUE(statesOf(QStringLiteral("i_book_2_gone"), &failed).empty());
  // An empty list alone could also mean a stream that ended normally, so the flag is what shows
  // the error.
  EXPECT_TRUE(failed);
}

TEST_F(DetailsServiceTest, LoadingABookTakesTheCacheFirstAndTipsTheServersRefusal) {
  const QString novel = QString::fromUtf8(sample::ids::kNovelBook);
  // Not cached: loaded, and the cache left alone.
  std::optional<BookDetailResponse> loaded = await(DetailsService::to().getBookPriorityCache(novel));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->bookId, novel);
  // The lookup only reads the cache. A caller that wants the book shared has to put it there
  // itself.
  EXPECT_EQ(BookInfoCache::find(novel), nullptr);
  // Cached: the state's book, without asking.
  BookDetailResponse cached = *loaded;
  // The changed title marks the cached copy, which tells it apart from the service's book in the
  // checks below.
  cached.title = QStringLiteral("缓存里的");
  const std::shared_ptr<BookInfoState> old = BookInfoCache::put(cached);
  // Clears the first load's request so that the empty log below speaks for the cached lookup
  // alone.
  service.clearLog();
  EXPECT_EQ(await(DetailsService::to().getBookPriorityCache(novel))->title, QStringLiteral("缓存里的"));
  EXPECT_TRUE(service.requests().empty());
  // A refresh loads again into the same state.
  loaded = await(DetailsService::to().refreshBook(novel));
  ASSERT_TRUE(loaded);
  EXPECT_NE(loaded->title, QStringLiteral("缓存里的"));
  EXPECT_EQ(BookInfoCache::find(novel), old);
  // The returned book and the shared state must match, so the caller and the other holders see the
  // same refresh.
  EXPECT_EQ(old->book(), *loaded);
  // Imported books come from the local tables.
  const QString imported = importedNovel();
  EXPECT_EQ(await(DetailsService::to().refreshBook(imported))->title, QStringLiteral("导入的书"));

  // A book the service refuses: its message as a tip, no book, and the state as it was.
  const auto refused =
      BookInfoCache::put(BookDetailResponse{.bookId = QStringLiteral("9999"), .title = QStringLiteral("旧")});
  // A refusal gives an empty optional and no exception, and the cached state keeps both its
  // identity and its old title.
  EXPECT_FALSE(await(DetailsService::to().refreshBook(QStringLiteral("9999"))));
  EXPECT_EQ(tipShown(), std::pair(QStringLiteral("提示"), QStringLiteral("书籍不存在")));
  EXPECT_EQ(BookInfoCache::find(QStringLiteral("9999")), refused);
  EXPECT_EQ(refused->book().title, QStringLiteral("旧"));
  // Here a missing imported book is an empty optional, while the details stream ends with an error
  // for the same id.
  EXPECT_FALSE(await(DetailsService::to().getBookPriorityCache(QStringLiteral("i_book_2_gone"))));
  // A transport failure with nothing stored: no book either.
  service.setFault("api0", "/portal/bookDetail", {sample::FaultKind::Status, 503});
  // The 503 must not escape as an exception; callers have to check the optional before using the
  // book.
  EXPECT_FALSE(await(DetailsService::to().getBookPriorityCache(QStringLiteral("3001"))));
}

}  // namespace
