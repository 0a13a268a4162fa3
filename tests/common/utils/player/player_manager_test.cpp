/*
 * Runs the player manager with its handlers, services and database against the sample service,
 * from the start of a book to the saved progress. A test starts a chapter through the details
 * service, waits until a source has reached the audio player or a text the speech engine, then
 * moves the fake on by hand and reads the play index, the playback state and the history.
 * Refusals, failed requests, broken audio and overlapping loads are checked by what the player was
 * given and by whether it still plays. One suite swaps in the real audio player.
 */
#include "common/utils/player/player_manager.h"

#include "common/services/account_fixture.h"
#include "common/services/details_service.h"
#include "common/services/history_service.h"
#include "common/utils/player/api.h"
#include "common/utils/player/audio_player_handler.h"
#include "common/utils/player/extend_audio_handler.h"
#include "common/utils/player/tts_player_handler.h"
#include "common/utils/pop/bottom_pop_event.h"
#include "common/utils/pop/page_host.h"
#include "common/utils/tools/detached.h"
#include "common/utils/tools/overlay_manager.h"
#include "common/utils/turn/text/listen_formatter.h"
#include "fake_players.h"
#include "platform/audio_player.h"
#include "platform/event_bus.h"
#include "support/tips.h"

#include "common/utils/file/chapter_folder.h"
#include "data/modle/local_chatper.h"
#include "data/modle/local_resources.h"
#include "data/repositories/chapter_repository.h"
#include "data/service/database/database_service.h"
#include "data/service/database/local_database.h"
#include "platform/file_utils.h"

#include <QDir>
#include <QFile>

#include <QTemporaryDir>
#include <QWidget>

namespace {

using account_testing::AccountTest;
using player_testing::FakeAudioPlayer;
using player_testing::FakeSpeechEngine;
using testing_support::await;
using testing_support::spinUntil;

// The tests share one manager over fake players. `audio` and `speech` are filled in by the back
// ends when the manager makes its players, so they are null until then.
class PlayerManagerTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    // The database lies in the fixture's temporary folder, so each test begins with an empty
    // history and no downloads.
    await(LocalDatabase::init(dir.filePath(QStringLiteral("my_database.db"))));
  }
  void putServices() override {
    AccountTest::putServices();
    manager = &platform::Services::put(std::make_unique<PlayerManager>(backends()));
    // The handlers must be there before a test uses `handler()`, which dereferences the manager's
    // audio handler without a check.
    await(manager->initAudio());
    platform::Services::put(std::make_unique<DetailsService>());
    BUS().on<BottomPopEvent>(&context, [this](const BottomPopEvent& event) { popUps.push_back(event); });
    // A bare widget takes the place of the mini player, so that tests can ask whether its overlay
    // is up without building the real one.
    PlayerManager::setMiniPlayerFactory([] { return new QWidget; });
  }
  // The order matters: requests still on their way are settled while the database is open, and the
  // database is closed before the fixture's destruction removes the folder it lies in.
  void TearDown() override {
    PlayerManager::setMiniPlayerFactory({});
    settleRequests();
    await(LocalDatabase::close());
    AccountTest::TearDown();
  }

  // What the handlers play through: fakes, unless a suite wants the real player.
  virtual PlayerBackends backends() { return player_testing::fakeBackends(&audio, &speech); }

  // A missing book is recorded as a failure and an empty one returned, so the test goes on instead
  // of reading an empty optional.
  BookDetailResponse bookOf(const char* bookId) {
    std::optional<BookDetailResponse> book = await(DetailsService::to().refreshBook(QString::fromUtf8(bookId)));
    EXPECT_TRUE(book.has_value());
    return book.value_or(BookDetailResponse{});
  }
  // The chapter's id names both the folder and the file: 4001, 400101 and wav give
  // files/4001/400101/400101.wav under the static root.
  QString chapterUrl(const char* bookId, const char* chapterId, const char* ext) const {
    return QString::fromStdString(service.root("static")) +
           QStringLiteral("files/%1/%2/%2.%3").arg(QLatin1String(bookId), QLatin1String(chapterId), QLatin1String(ext));
  }
  // `n` counts the sources set since the player was made, failed ones included, not those since
  // the last wait. A load that succeeds leaves the fake's playing flag as it was, so after the
  // first chapter it is the count that tells a new one has come.
  bool waitForSources(qsizetype n) {
    return spinUntil([&] { return audio && audio->sources.size() >= n && audio->playing(); });
  }
  MainSwitchHandler& handler() { return *manager->audioHandler(); }
  // Handler 1 plays audio and handler 0 speaks. The cast is unchecked, so it holds only while that
  // order does.
  AudioPlayerHandler& audioHandler() { return *static_cast<AudioPlayerHandler*>(handler().handler(1)); }

  QTemporaryDir dir;
  PlayerManager* manager = nullptr;
  FakeAudioPlayer* audio = nullptr;
  FakeSpeechEngine* speech = nullptr;
  std::vector<BottomPopEvent> popUps;
};

// Only the length of the list and the index count here, so the chapters are left blank. An empty
// list has neither a next nor a previous chapter.
TEST_F(PlayerManagerTest, PlaylistEndsDecideNextAndPrevious) {
  struct Case {
    int chapters;
    int index;
    bool hasNext, hasPrevious;
  };
  for (const Case& c : std::vector<Case>{
           {0, 0, false, false}, {1, 0, false, false}, {3, 0, true, false}, {3, 1, true, true}, {3, 2, false, true}}) {
    manager->initPlaylist({{QStringLiteral("list"), QVariant::fromValue(QList<ChapterInfo>(c.chapters))}});
    manager->beginLoad(c.index);
    EXPECT_EQ(manager->hasNext(), c.hasNext) << c.chapters << " chapters at " << c.index;
    EXPECT_EQ(manager->hasPrevious(), c.hasPrevious) << c.chapters << " chapters at " << c.index;
  }
}

// An audio chapter's progress is kept in milliseconds, under the book's and the chapter's id. The
// fake reports a position even while paused, which lets the test show that the handler then writes
// nothing.
TEST_F(PlayerManagerTest, AudioChaptersPlayOneAfterAnotherWithTheirProgressSavedAndRestored) {
  signIn();
  const BookDetailResponse book = bookOf("4001");
  EXPECT_EQ(await(handler().customAction(QStringLiteral("index"), {})).toInt(), 0);  // before any start
  DetailsService::to().play(0, book);
  ASSERT_TRUE(waitForSources(1));
  EXPECT_EQ(audio->sources[0].toString(), chapterUrl("4001", "400101", "wav"));
  EXPECT_TRUE(OverlayManager::hasOverlay(OverlayKey::music));
  EXPECT_EQ(handler().index(), 1);
  audio->playTo(3000);
  EXPECT_EQ(HistoryService::getChatperReadProcess(QStringLiteral("4001"), QStringLiteral("400101")), 3000);
  EXPECT_EQ(HistoryService::getCurrentChapterId(QStringLiteral("4001")), QStringLiteral("400101"));
  // While paused nothing is written.
  await(handler().pause());
  audio->playTo(4000);
  EXPECT_EQ(HistoryService::getChatperReadProcess(QStringLiteral("4001"), QStringLiteral("400101")), 3000);
  await(handler().play());
  // Playing again reports the place, which is then kept.
  EXPECT_EQ(HistoryService::getChatperReadProcess(QStringLiteral("4001"), QStringLiteral("400101")), 4000);
  // The end comes as a completed state alone; no test code asks for the next chapter.
  audio->reachEnd();
  ASSERT_TRUE(waitForSources(2));
  EXPECT_EQ(audio->sources[1].toString(), chapterUrl("4001", "400102", "wav"));
  EXPECT_EQ(manager->playIndex(), 1);
  EXPECT_EQ(handler().mediaItem().value()->id, QStringLiteral("400102"));
  // The first chapter again starts where it was left.
  DetailsService::to().play(0, book);
  ASSERT_TRUE(waitForSources(3));
  // The fake goes back to 0 with each new source, so the 4000 can only come from the saved
  // progress.
  EXPECT_EQ(audio->seeks.last(), 4000);
}

// The chapter is refused to a listener who is signed in, so a purchase sheet is asked for rather
// than the sign-in page. No source is set for it, and the chapter that was playing is paused.
TEST_F(PlayerManagerTest, ARefusedChapterIsMarkedOnTheSharedBookAndAsksForThePurchaseSheet) {
  signIn();
  PageHost playerPage({});
  manager->addPurchaseHost(&playerPage);
  const BookDetailResponse book = bookOf("4001");
  DetailsService::to().play(0, book);
  ASSERT_TRUE(waitForSources(1));
  await(manager->skipTo(2));
  EXPECT_FALSE(audio->playing());
  ASSERT_TRUE(spinUntil([&] { return !popUps.empty(); }));
  EXPECT_EQ(popUps[0].host, &playerPage);
  ASSERT_NE(popUps[0].purchase(), nullptr);
  EXPECT_EQ(popUps[0].purchase()->chapterIndex, 2);
  // The lock has to show in two places: on the book in the shared cache and in the manager's own
  // list of chapters.
  EXPECT_EQ(BookInfoCache::find(QStringLiteral("4001"))->book().chapterInfos[2].lockIconStatus,
            ChapterLock::mustBeBought);
  EXPECT_EQ(manager->chapters()[2].lockIconStatus, ChapterLock::mustBeBought);
  EXPECT_EQ(audio->sources.size(), 1);
}

// Player pages stand on the stack: the top one's sheet opens the purchases, and the one
// beneath again once the top one has closed.
TEST_F(PlayerManagerTest, PurchaseRequestsGoToTheNewestOpenPlayerPage) {
  EXPECT_EQ(manager->purchaseHost(), nullptr);
  PageHost lower({});
  auto upper = std::make_unique<PageHost>(PageHost::Sheets{});
  manager->addPurchaseHost(&lower);
  manager->addPurchaseHost(upper.get());
  EXPECT_EQ(manager->purchaseHost(), upper.get());
  // The page is destroyed without telling the manager, which must pass over it by itself and not
  // hand out a dangling pointer.
  upper.reset();
  EXPECT_EQ(manager->purchaseHost(), &lower);
}

// The first chapter plays without an account and the second does not. The same second chapter
// plays in the tests that sign in first.
TEST_F(PlayerManagerTest, ASignedOutRefusalOpensTheSignInPageAndPauses) {
  const BookDetailResponse book = bookOf("4001");
  DetailsService::to().play(0, book);
  ASSERT_TRUE(waitForSources(1));
  await(manager->skipTo(1));
  EXPECT_EQ(pushed.names.last(), QStringLiteral("/sign_in"));
  EXPECT_FALSE(audio->playing());
}

// With chapter 0 playing there is nothing before it: the index stays at 0 and no source is set,
// but play does not run on either.
TEST_F(PlayerManagerTest, AtTheListEndsALoadIsRefusedAndTheHandlerPauses) {
  const BookDetailResponse book = bookOf("4001");
  DetailsService::to().play(0, book);
  ASSERT_TRUE(waitForSources(1));
  await(manager->skipToPrevious());
  EXPECT_FALSE(audio->playing());
  EXPECT_EQ(manager->playIndex(), 0);
  EXPECT_EQ(audio->sources.size(), 1);
}

TEST_F(PlayerManagerTest, OverlappingLoadsDropTheStaleAnswerWhole) {
  signIn();
  const BookDetailResponse book = bookOf("4001");
  DetailsService::to().play(0, book);
  ASSERT_TRUE(waitForSources(1));
  // Counted before the two loads, since starting the book has already asked for resources.
  const std::size_t before = service.requestsTo("/portal/obtainingResources").size();
  // Two quick taps on next: only the newer request may play, whatever answers first.
  detached(manager->skipTo(0), QStringLiteral("older"));
  // Both loads are started without being awaited: awaiting the first would finish it before the
  // second began, and nothing would overlap.
  detached(manager->skipTo(1), QStringLiteral("newer"));
  ASSERT_TRUE(waitForRequests("/portal/obtainingResources", before + 2));
  ASSERT_TRUE(waitForSources(2));
  // Gives the older answer time to arrive and do harm. Only then does a count of 2, the first
  // start and the newer load, show that it was dropped.
  settleRequests();
  QCoreApplication::processEvents();
  EXPECT_EQ(audio->sources.size(), 2);
  EXPECT_EQ(audio->sources.last().toString(), chapterUrl("4001", "400102", "wav"));
  // The source, the media item and the saved chapter must all name the newer one; a stale answer
  // that changed just one of them would leave them at odds.
  EXPECT_EQ(handler().mediaItem().value()->id, QStringLiteral("400102"));
  EXPECT_EQ(HistoryService::getCurrentChapterId(QStringLiteral("4001")), QStringLiteral("400102"));
}

// Unlike a refusal, a failed request does not pause: the chapter under way plays on, and the index
// goes from 1 back to 0 to match it. `hasNext` is then judged from the right place again.
TEST_F(PlayerManagerTest, ATransportFailureSendsThePlayIndexBackToThePlayingChapter) {
  signIn();
  const BookDetailResponse book = bookOf("4001");
  DetailsService::to().play(0, book);
  ASSERT_TRUE(waitForSources(1));
  service.setFault("api0", "/portal/obtainingResources", {sample::FaultKind::Status, 503});
  EXPECT_ANY_THROW(await(manager->skipTo(1)));
  EXPECT_EQ(manager->playIndex(), 0);
  EXPECT_TRUE(audio->playing());
  EXPECT_TRUE(manager->hasNext());
}

// A chapter whose audio does not open (missing or not decodable) says so, and play
// goes on with the next chapter as at a chapter's end; a second one in a row stops there.
TEST_F(PlayerManagerTest, AChapterThatDoesNotPlayIsToldAndPlayMovesOn) {
  signIn();
  const BookDetailResponse book = bookOf("4001");
  const QString first = book.chapterInfos.value(0).chapterName.value_or(QString());
  // For a broken URL the fake reports an error, falls back to idle and throws from `setSource`,
  // yet still lists the source. Both tries can therefore be counted.
  audio->broken << QUrl(chapterUrl("4001", "400101", "wav")) << QUrl(chapterUrl("4001", "400102", "wav"));
  DetailsService::to().play(0, book);
  ASSERT_TRUE(spinUntil([&] { return audio->sources.size() == 2; })) << "on to the next chapter";
  ASSERT_TRUE(spinUntil([&] { return !handler().playbackState().value().errorMessage.isEmpty(); }));
  // Without this wait a third load could still be on its way when the sources are counted.
  settleRequests();
  QCoreApplication::processEvents();
  EXPECT_EQ(audio->sources.size(), 2) << "two chapters in a row that do not play stop the walk";
  EXPECT_EQ(handler().playbackState().value().errorMessage, QStringLiteral("本章音频无法播放"));
  EXPECT_FALSE(audio->playing());
  EXPECT_FALSE(handler().playbackState().value().playing);
  EXPECT_EQ(manager->playIndex(), 1);

  // Started again by the listener: the first chapter is passed over and the second plays.
  audio->broken.removeLast();
  DetailsService::to().play(0, book);
  // Two sources from the first walk, then the broken first chapter again and the second: the
  // fourth is the one that plays.
  ASSERT_TRUE(waitForSources(4));
  EXPECT_EQ(audio->sources[3].toString(), chapterUrl("4001", "400102", "wav"));
  EXPECT_EQ(manager->playIndex(), 1);
  EXPECT_TRUE(handler().playbackState().value().errorMessage.isEmpty()) << "the chapter that plays shows no error";
  // The error in the playback state is gone once a chapter plays, but the listener is still told
  // by a tip which chapter was passed over, so the tip carries its name.
  const auto tip = testing_support::latestTip(window.get());
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->first, QStringLiteral("提示"));
  EXPECT_EQ(tip->second, first + QStringLiteral("：音频无法播放"));
}

// Whether the chapter at `index` fails to load: its file is refused.
QCoro::Task<bool> failsToLoad(int index) {
  // A local of the coroutine, so it lives in its frame and is still there when the load resumes.
  AudioApi api;
  try {
    co_await api.play(index);
  } catch (const std::exception&) {
    co_return true;
  }
  co_return false;
}

// A downloaded chapter plays from its file only when the file lies in that chapter's
// folder; a file stored elsewhere is refused.
TEST_F(PlayerManagerTest, ADownloadedChapterPlaysOnlyFromItsOwnFolder) {
  signIn();
  const BookDetailResponse book = bookOf("4001");
  QTemporaryDir elsewhere;
  const QString downloads = FileUtils::findPath(QLatin1String(FileUtils::kComic));
  const QString inside = ChapterFolder::of(QStringLiteral("4001"), QStringLiteral("400102"));
  // The file is written in both places, so that the refusal further down is due to where it lies
  // and not to its being absent.
  for (const QString& folder : {inside, elsewhere.filePath(QStringLiteral("4001/400101"))}) {
    QDir().mkpath(folder);
    QFile audioFile(folder + QStringLiteral("/a.wav"));
    ASSERT_TRUE(audioFile.open(QIODevice::WriteOnly));
    audioFile.write("RIFF");
  }
  // Stores a finished download as two rows, the chapter with its base path and the one file in it.
  // The two chapters differ in nothing but id and base path.
  const auto store = [](const char* chapterId, const QString& basePath) {
    const QString id = QString::fromUtf8(chapterId);
    await(DatabaseService::insert(LocalChatper{.chapterId = id,
                                               .chatperName = id,
                                               .bookId = QStringLiteral("4001"),
                                               .basePath = basePath,
                                               .status = DownloadStatus::done,
                                               .size = 4,
                                               .sort = 1}));
    await(DatabaseService::insert(LocalResources{.chapterId = id,
                                                 .bookId = QStringLiteral("4001"),
                                                 .fileName = QStringLiteral("a.wav"),
                                                 .sort = 1,
                                                 .mediaType = 2}));
  };
  // The base path points outside the downloads, though book and chapter folders below it are named
  // as they should be. The names alone must not be enough.
  store("400101", elsewhere.path());
  store("400102", downloads);
  DetailsService::to().play(1, book);
  ASSERT_TRUE(waitForSources(1));
  EXPECT_EQ(audio->sources[0], QUrl::fromLocalFile(inside + QStringLiteral("/a.wav")));
  EXPECT_TRUE(await(failsToLoad(0))) << "a file outside its chapter's folder";
  // The refused file never reached the player: the one source is still that of the chapter started
  // before.
  EXPECT_EQ(audio->sources.size(), 1);
}

// The real audio player over the sample service: what the media framework makes of
// a chapter's audio that is missing or is no audio reaches the listener as a tip, and
// play goes on with the next chapter.
class RealAudioPlayerTest : public PlayerManagerTest {
 protected:
  // With no place given for the audio fake, `audio` stays null and `waitForSources` can never
  // succeed. Tests of this suite follow the service's log and the playback state instead.
  PlayerBackends backends() override {
    PlayerBackends made = player_testing::fakeBackends(nullptr, &speech);
    made.audioPlayer = platform::makeAudioPlayer;
    return made;
  }
};

TEST_F(RealAudioPlayerTest, AChapterWhoseAudioIsMissingOrNoAudioIsToldAndTheNextOnePlays) {
  const std::string firstAudio = "/files/4001/400101/400101.wav";
  struct Case {
    const char* what;
    sample::FaultMode fault;
  };
  // Both ways to fail are covered: the request is turned down, or it succeeds and what comes back
  // cannot be decoded.
  const Case cases[] = {
      {"missing", {sample::FaultKind::Status, 404}},
      {"an answer that is no audio", {sample::FaultKind::Status, 200}},
  };
  signIn();
  const BookDetailResponse book = bookOf("4001");
  const QString first = book.chapterInfos.value(0).chapterName.value_or(QString());
  for (const Case& k : cases) {
    service.clearFaults();
    // The log is emptied as well, or the wait for the first chapter's request would be met by the
    // case before.
    service.clearLog();
    service.setFault("static", firstAudio, k.fault);
    DetailsService::to().play(0, book);
    ASSERT_TRUE(spinUntil([&] { return !service.requestsTo(firstAudio).empty(); })) << k.what;
    // The tip is read while it shows: on a loaded machine it may be gone by the time the
    // next chapter plays.
    std::optional<std::pair<QString, QString>> tip;
    ASSERT_TRUE(spinUntil([&] {
      if (!tip) tip = testing_support::latestTip(window.get());
      const std::optional<MediaItem>& item = handler().mediaItem().value();
      return tip && item && item->id == QStringLiteral("400102") && handler().playbackState().value().playing;
    })) << k.what
        << ": told, and on to the next chapter";
    EXPECT_EQ(manager->playIndex(), 1) << k.what;
    EXPECT_TRUE(handler().playbackState().value().errorMessage.isEmpty()) << k.what;
    ASSERT_TRUE(tip) << k.what;
    EXPECT_EQ(tip->first, QStringLiteral("提示")) << k.what;
    EXPECT_EQ(tip->second, first + QStringLiteral("：音频无法播放")) << k.what;
    // Both cases show the same words, so a tip left standing would pass for the second one's.
    delete platform::SnackBar::current(window.get());
    // Stops the second chapter, which would otherwise still count as playing when the next case
    // starts waiting for just that.
    await(handler().stop());
  }
}

// A chapter with timed text shares its progress with the reader, so it is kept as a character
// offset and not in milliseconds. The marks translate both ways: from offset to time at the start,
// from time to offset while it plays.
TEST_F(PlayerManagerTest, ATimedTextChapterKeepsACharacterOffsetUnderTheReadersKey) {
  const BookDetailResponse book = bookOf("3001");
  await(manager->initAudio());
  // Taken from the handler after the second `initAudio`, so that the test watches the player the
  // handler really uses.
  audio = &static_cast<FakeAudioPlayer&>(audioHandler().audioPlayer());
  DetailsService::to().play(0, book);
  ASSERT_TRUE(waitForSources(1));
  const std::vector<PositionPageDirectory> marks = audioHandler().positionPageDirectory();
  ASSERT_GE(marks.size(), 2u);
  // Saved by the reader: a character offset, heard from the last mark at or before it.
  HistoryService::saveChatperReadProcess(QStringLiteral("3001"), QStringLiteral("300101"), marks[1].offset + 1);
  DetailsService::to().play(0, book);
  ASSERT_TRUE(waitForSources(2));
  EXPECT_EQ(audio->seeks.last(), marks[1].ms);
  audio->playTo(marks[1].ms);
  // Playing at the second mark stores its offset, one less than what the reader had saved.
  EXPECT_EQ(HistoryService::getChatperReadProcess(QStringLiteral("3001"), QStringLiteral("300101")), marks[1].offset);
  QPointer<IndexChangedStream> stream = await(ExtendAudioHandler::indexChangedStream(handler()));
  ASSERT_TRUE(stream && stream->hasValue());
  EXPECT_EQ(stream->value().beginIndex, marks[1].offset);
  EXPECT_EQ(stream->value().endIndex, marks[2 < marks.size() ? 2 : 1].offset);
  EXPECT_EQ(stream->value().tag.bookId(), QStringLiteral("3001"));
}

// The given offset of 7 counts from 0 and includes the line break: the first line takes 0 to 3,
// the break 4, and 7 is the third character of the second line. Speech starts there, in the middle
// of a sentence.
TEST_F(PlayerManagerTest, SpeechWithTheTextAtHandStartsThereWithoutAnyRequest) {
  const BookDetailResponse book = bookOf("2001");
  await(manager->initAudio());
  const std::size_t before = service.requestsTo("/portal/obtainingResources").size();
  const QString text = QStringLiteral("第一段。\n第二段很长。");
  QVariantMap playlist{{QStringLiteral("bookId"), QStringLiteral("2001")},
                       {QStringLiteral("bookType"), QStringLiteral("2")},
                       {QStringLiteral("list"), QVariant::fromValue(book.chapterInfos)}};
  detached(manager->initPlaylistAndPlay(0, 0, playlist, text, 7), QStringLiteral("listen"));
  ASSERT_TRUE(spinUntil([&] { return !speech->spoken.empty(); }));
  EXPECT_EQ(speech->spoken.back().text, QStringLiteral("段很长。"));
  EXPECT_EQ(service.requestsTo("/portal/obtainingResources").size(), before);
  // Starting from text at hand leaves the history's current chapter unset; loading the next
  // chapter from the service sets it.
  EXPECT_EQ(HistoryService::getCurrentChapterId(QStringLiteral("2001")), QString());
  // The end of the chapter loads the next one from the service and speaks it from its start.
  speech->finish(speech->lastId());
  ASSERT_TRUE(spinUntil([&] { return speech->spoken.size() >= 2; }));
  EXPECT_EQ(manager->playIndex(), 1);
  EXPECT_EQ(HistoryService::getCurrentChapterId(QStringLiteral("2001")), book.chapterInfos[1].chapterId.value());
  // The offset of 7 belonged to the first chapter alone: the next one must start at 0, with its
  // own index and id.
  const TTsPlayer& player = static_cast<TTsPlayerHandler*>(handler().handler(0))->tTsPlayer();
  EXPECT_EQ(player.source()->startOffset(), 0);
  EXPECT_EQ(player.source()->partitionIndex(), 1);
  EXPECT_EQ(player.source()->mediaItem().id, book.chapterInfos[1].chapterId.value());
}

// Both kinds of book go through one handler that switches between players, so the audio must fall
// silent when speech takes over, and handler 0 becomes the current one.
TEST_F(PlayerManagerTest, StartingSpeechWhileAnAudioBookPlaysStopsItFirst) {
  signIn();
  DetailsService::to().play(0, bookOf("4001"));
  ASSERT_TRUE(waitForSources(1));
  ASSERT_TRUE(OverlayManager::hasOverlay(OverlayKey::music));
  const BookDetailResponse novel = bookOf("2001");
  DetailsService::to().play(0, novel);
  ASSERT_TRUE(spinUntil([&] { return speech && !speech->spoken.empty(); }));
  EXPECT_FALSE(audio->playing());
  EXPECT_EQ(handler().index(), 0);
  EXPECT_EQ(handler().customState().value(), 2);  // one value at construction, one per switch
  // The stop took the old mini player down; the successful start put a new one up.
  EXPECT_TRUE(OverlayManager::hasOverlay(OverlayKey::music));
  await(handler().stop());
  EXPECT_FALSE(OverlayManager::hasOverlay(OverlayKey::music));
  EXPECT_EQ(handler().playbackState().value().processingState, platform::AudioProcessingState::idle);
}

TEST_F(PlayerManagerTest, LateListenersGetTheLastValuesAndUnknownActionsAnswerNothing) {
  await(manager->initAudio());
  DetailsService::to().play(0, bookOf("4001"));
  ASSERT_TRUE(waitForSources(1));
  int seen = 0;
  QObject context;
  // The chapter is already playing when the listener is added. The count is read right after, with
  // no event loop run, so the last value must be handed over within the call, and just once.
  handler().mediaItem().listen(&context, [&](const std::optional<MediaItem>& item) {
    if (item && item->id == QStringLiteral("400101")) ++seen;
  });
  EXPECT_EQ(seen, 1);
  // An unknown action gives an invalid QVariant and does not throw.
  EXPECT_FALSE(await(handler().customAction(QStringLiteral("nothing"), {})).isValid());
  EXPECT_EQ(await(handler().customAction(QStringLiteral("index"), {})).toInt(), 1);
  EXPECT_FALSE(await(ExtendAudioHandler::hasPrevious(handler())));
  EXPECT_TRUE(await(ExtendAudioHandler::hasNext(handler())));
}

}  // namespace
