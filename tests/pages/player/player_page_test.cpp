/*
 * Exercises the player page, its controls and sheets, and the mini player, over fake audio and
 * speech backends in a phone-sized window. The first tests check rules and small widgets on their
 * own. The others start playback through the PlayerManager, open a PlayerPage or inject the mini
 * player, drive the fakes or send real mouse and key events, and read the widgets. Playback is
 * mostly started without waiting for it, so a test has to spin until the fake or the widget shows
 * that it got there. The manager, the services and the navigator's root are shared state that the
 * fixture sets up and takes down.
 */
#include "pages/player/player_page.h"

#include "common/extension/sliding_sheet.h"
#include "common/services/book_info_state.h"
#include "common/services/details_service.h"
#include "common/services/storage_service.h"
#include "common/utils/list/chapter_title_list.h"
#include "common/utils/panel/chapter_info_widget.h"
#include "common/utils/panel/read_header.h"
#include "common/utils/player/extend_audio_handler.h"
#include "common/utils/player/fake_players.h"
#include "common/utils/player/player_manager.h"
#include "common/utils/player/tts_player_handler.h"
#include "common/utils/pop/bottom_pop_up_widget.h"
#include "common/utils/pop/page_host.h"
#include "common/utils/tools/detached.h"
#include "common/utils/tools/overlay_manager.h"
#include "data/entities/book_detail.h"
#include "pages/player/mini_player.h"
#include "pages/player/player_ctrl.h"
#include "pages/player/player_views.h"
#include "pages/player/player_widget.h"
#include "pages/player/tts_player_info.h"
#include "platform/animation_controller.h"
#include "platform/event_bus.h"
#include "platform/navigator.h"
#include "platform/services.h"
#include "support/async.h"
#include "support/rendering.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsEffect>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

namespace {

using player_testing::FakeAudioPlayer;
using player_testing::FakeSpeechEngine;
using testing_support::await;
using testing_support::spinUntil;

// The numbers follow from a box of 100 by 40 with a gap of 5 at the sides: 375 - 100 - 5 = 270 on
// the right. While dragged the box is centred on the pointer, so (200, 300) puts its corner at
// (150, 280).
TEST(MiniPlayerRulesTest, StartsAtTheBottomRightAndSnapsToTheEdges) {
  const QSizeF screen(375, 812);
  EXPECT_EQ(DragHoverRules::start(screen), QPointF(270, 672));
  EXPECT_EQ(DragHoverRules::follow(QPointF(200, 300)), QPointF(150, 280));
  struct Case {
    const char* name;
    QPointF dropped;
    QPointF snapped;
  };
  // The side is chosen by the box's centre: 137.5 + 50 = 187.5 is the middle of 375 and goes
  // right, while 137 + 50 = 187 goes left. At the bottom 772 + 40 = 812 still fits, but 790 + 40 =
  // 830 does not and the box goes up to 672.
  const std::vector<Case> cases = {
      {"centre exactly at the middle goes right", {137.5, 300}, {270, 300}},
      {"centre left of the middle goes left", {137, 300}, {5, 300}},
      {"top at 99 moves to 118", {20, 99}, {5, 118}},
      {"top at 100 stays", {20, 100}, {5, 100}},
      {"partly below the screen moves up, snapping right too", {300, 790}, {270, 672}},
      {"bottom edge exactly at the screen's bottom stays", {300, 772}, {270, 772}},
  };
  for (const Case& c : cases) EXPECT_EQ(DragHoverRules::release(c.dropped, screen), c.snapped) << c.name;
}

TEST(PlayerViewsTest, ThePlayButtonShowsPendingStopPauseOrPlay) {
  using Action = PlaybackButtonFace::Action;
  using S = platform::AudioProcessingState;
  struct Case {
    S state;
    bool playing;
    const char* icon;
    Action action;
  };
  // The processing state is looked at before the playing flag: loading shows pending and completed
  // shows stop even though playing is true. Only when ready does the flag decide between pause and
  // play.
  const std::vector<Case> cases = {
      {S::loading, true, "pending", Action::none},       {S::buffering, false, "pending", Action::none},
      {S::completed, true, "stop", Action::seekToStart}, {S::ready, true, "pause", Action::pause},
      {S::ready, false, "play_arrow", Action::play},     {S::idle, false, "play_arrow", Action::play}};
  for (const Case& c : cases) {
    PlaybackState state;
    state.processingState = c.state;
    state.playing = c.playing;
    const PlaybackButtonFace face = PlaybackButtonFace::of(state);
    EXPECT_EQ(face.icon, QLatin1String(c.icon));
    EXPECT_EQ(face.action, c.action) << c.icon;
  }
}

TEST(PlayerViewsTest, TheSliderKeepsItsDragUntilANewValueArrives) {
  // Starts at a value that none of the positions used here could give, so it shows that no seek
  // has happened.
  double seekedTo = -1;
  MySlider slider(10, 100, Qt::blue, [&](double v) { seekedTo = v; });
  // The slider has to be marked as held before it is moved, so that the move counts as a drag and
  // not as a change of value.
  slider.setSliderDown(true);
  slider.setSliderPosition(40);  // the drag
  EXPECT_EQ(slider.state().sliderValue, 40);
  slider.rebuild(10, 100);  // the same position again: the thumb stays where dragged
  EXPECT_EQ(slider.state().sliderValue, 40);
  EXPECT_EQ(seekedTo, -1);
  slider.setSliderDown(false);  // the end of the drag seeks
  EXPECT_EQ(seekedTo, 40);
  // 11 differs from the 10 given before, so it is a new position from playback and replaces the
  // dragged 40.
  slider.rebuild(11, 100);
  EXPECT_EQ(slider.state().sliderValue, 11);
  EXPECT_EQ(slider.value(), 11);
}

TEST(PlayerViewsTest, TheRingClampsItsFraction) {
  CirclePercentProgress ring;
  // NaN needs its own case: every ordered comparison with it is false, so a plain clamp would let
  // it through.
  for (auto [given, kept] : std::vector<std::pair<double, double>>{
           {0.5, 0.5}, {-1, 0}, {2, 1}, {std::numeric_limits<double>::quiet_NaN(), 0}}) {
    ring.setFraction(given);
    EXPECT_EQ(ring.fraction(), kept) << given;
  }
}

// Holds one manager, one window and one navigator for each test. The audio and speech pointers are
// handed to fakeBackends, which sets them when the manager makes its players; until then they are
// null, which is why the tests ask for speech before they read from it.
class PlayerPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    await(StorageService::init());
    manager = &platform::Services::put(std::make_unique<PlayerManager>(player_testing::fakeBackends(&audio, &speech)));
    await(manager->initAudio());
    // The list button asks it for the chapter sheet, the follow-along bar for the book.
    details = &platform::Services::put(std::make_unique<DetailsService>());
    window = std::make_unique<QWidget>();
    window->resize(375, 812);
    // The window is the parent of the navigator, so it deletes the navigator and the pages in it.
    // The fixture's pointer must not be used after window.reset().
    navigator = new platform::Navigator(window.get());
    navigator->resize(window->size());
    platform::Navigator::setRoot(navigator);
  }
  void TearDown() override {
    // The order matters here. The root is cleared before the navigator dies with the window, and
    // the deferred deletions are then carried out by hand, because no event loop is running to do
    // it. The services go after that, since the pages hold references to the manager and the
    // details service.
    platform::Navigator::setRoot(nullptr);
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::Services::reset();
    StorageService::to().flush();
  }

  // Two chapters are enough for both ends of a list: c1 has only a next one, c2 only a previous
  // one.
  QVariantMap playlist(const char* bookType) const {
    QList<ChapterInfo> chapters;
    chapters << ChapterInfo{.chapterId = QStringLiteral("c1"), .chapterName = QStringLiteral("第一章")}
             << ChapterInfo{.chapterId = QStringLiteral("c2"), .chapterName = QStringLiteral("第二章")};
    return {{QStringLiteral("bookId"), QStringLiteral("b1")},
            {QStringLiteral("bookName"), QStringLiteral("青石记")},
            {QStringLiteral("bookType"), QString::fromUtf8(bookType)},
            {QStringLiteral("list"), QVariant::fromValue(chapters)}};
  }

  // Pushes a player page and returns it. The builder writes to a local variable through a
  // reference, so it has to run within push. The sheets let a test supply its own sheet contents,
  // and result, when given, receives the route's result, which is done once the page has been
  // left.
  PlayerPage* openPlayer(platform::RouteResult* result = nullptr, PageHost::Sheets sheets = {}) {
    PlayerPage* page = nullptr;
    platform::RouteResult r =
        navigator->push(platform::RoutePage{QStringLiteral("/player"), [&](const platform::Route&) {
                                              page = new PlayerPage(*manager, *details, new PageHost(sheets));
                                              return page;
                                            }});
    if (result) *result = r;
    return page;
  }

  PlayerManager* manager = nullptr;
  DetailsService* details = nullptr;
  FakeAudioPlayer* audio = nullptr;
  FakeSpeechEngine* speech = nullptr;
  std::unique_ptr<QWidget> window;
  platform::Navigator* navigator = nullptr;
};

TEST_F(PlayerPageTest, AFollowAlongBarOpenedFromTheReaderReturnsToItWithTheSpokenPlace) {
  // The reader's route has to lie under the player, so that opening the follow-along bar has a
  // reader to go back to.
  navigator->push(
      platform::RoutePage{QStringLiteral("/read_book"), [](const platform::Route&) { return new QWidget; }});
  // Playback starts at character 2, so what is spoken begins with the third character of the text.
  detached(manager->initPlaylistAndPlay(0, 0, playlist("2"), QStringLiteral("一二三四五六七八九十"), 2),
           QStringLiteral("listen"));
  ASSERT_TRUE(spinUntil([&] { return speech && !speech->spoken.empty(); }));
  platform::RouteResult result;
  PlayerPage* page = openPlayer(&result);
  window->show();
  ASSERT_TRUE(spinUntil([&] { return page->player()->info() != nullptr; }));
  EXPECT_EQ(page->player()->title()->text(), QStringLiteral("青石记"));
  EXPECT_EQ(page->player()->chapterName()->text(), QStringLiteral("第一章"));
  // The engine counts from the start of what it was given. Six characters heard after a start at 2
  // make 8 characters past in the chapter, which is what the next check expects.
  speech->word(speech->lastId(), 0, 6);  // "三四五六七八" heard
  TTsPlayerInfo* info = page->player()->info();
  EXPECT_EQ(info->pastQuantity(), 8);
  // With 8 characters past, the shown text begins at index 3, five before the spoken place, so the
  // listener still sees some of what was just read.
  EXPECT_EQ(TTsPlayerInfo::shownText(IndexChanged{.pastQuantity = 8, .data = QStringLiteral("一二三四五六七八九十")}),
            QStringLiteral("四五六七八九十"));
  info->open();
  ASSERT_TRUE(spinUntil([&] { return result.isDone(); }));
  const QVariantMap answer = result.value().toMap();
  // The type is checked as well as the value, because toInt would also convert a text or a
  // floating-point number.
  EXPECT_EQ(answer.value(QStringLiteral("pastQuantity")).metaType(), QMetaType::fromType<int>());
  EXPECT_EQ(answer.value(QStringLiteral("pastQuantity")).toInt(), 8);
  EXPECT_EQ(answer.value(QStringLiteral("ifFollowAlong")).toBool(), true);
}

TEST_F(PlayerPageTest, AnAudioBookShowsNoFollowAlongBarAndColoursItsNeighbours) {
  detached(manager->switchToHandler(1), QStringLiteral("switch"));
  manager->initPlaylist(playlist("4"));
  detached(ExtendAudioHandler::playChapter(*manager->audioHandler(), manager->getPlayItem(), std::nullopt, std::nullopt,
                                           QUrl(QStringLiteral("http://127.0.0.1:1/c1.wav"))),
           QStringLiteral("play"));
  PlayerPage* page = openPlayer();
  window->show();
  ASSERT_TRUE(spinUntil([&] { return page->player()->ctrl() != nullptr; }));
  EXPECT_EQ(page->player()->info(), nullptr);
  PlayerCtrl* ctrl = page->player()->ctrl();
  // c1 is the first of two chapters, so there is one to go on to and none to go back to.
  ASSERT_TRUE(spinUntil([&] { return ctrl->nextButton()->property("available").toBool(); }));
  EXPECT_FALSE(ctrl->previousButton()->property("available").toBool());
  // 65000 ms is one minute and five seconds. That is past the length of 01:00, and the position
  // label shows it as it is without cutting it to the length.
  audio->playTo(65000);
  EXPECT_EQ(ctrl->positionLabel()->text(), QStringLiteral("01:05"));
  EXPECT_EQ(ctrl->durationLabel()->text(), QStringLiteral("01:00"));
}

// Saves what the window shows when ORVELLE_SCREENSHOT_DIR names a folder.
void keep(QWidget& window, const char* name) {
  const QString dir = qEnvironmentVariable("ORVELLE_SCREENSHOT_DIR");
  // The result of save is not looked at, so a picture that can't be written doesn't fail the test.
  if (!dir.isEmpty()) window.grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// A chapter whose audio does not play says so on the page, where the times stand
// at 00:00; the next chapter that plays takes the line away.
TEST_F(PlayerPageTest, AChapterThatDoesNotPlaySaysSoUnderTheTimes) {
  detached(manager->switchToHandler(1), QStringLiteral("switch"));
  manager->initPlaylist(playlist("4"));
  manager->beginLoad(1);  // the last chapter: none follows
  const QUrl missing(QStringLiteral("http://127.0.0.1:1/c2.wav"));
  // The fake fails by address, so it has to know the broken one before the chapter is played. The
  // second address further down is not in its list and plays.
  audio->broken << missing;
  PlayerPage* page = openPlayer();
  window->show();
  detached(ExtendAudioHandler::playChapter(*manager->audioHandler(), manager->getPlayItem(), std::nullopt, std::nullopt,
                                           missing),
           QStringLiteral("play"));
  ASSERT_TRUE(spinUntil([&] { return page->player()->ctrl() != nullptr; }));
  // The same label is watched through both chapters, so the last check shows that it is hidden
  // again and not that another one took its place.
  QLabel* error = page->player()->ctrl()->errorLabel();
  ASSERT_TRUE(spinUntil([&] { return error->isVisible(); }));
  EXPECT_EQ(error->text(), QStringLiteral("本章音频无法播放"));
  keep(*window, "player-chapter-does-not-play");

  detached(ExtendAudioHandler::playChapter(*manager->audioHandler(), manager->getPlayItem(), std::nullopt, std::nullopt,
                                           QUrl(QStringLiteral("http://127.0.0.1:1/c2-again.wav"))),
           QStringLiteral("play"));
  // Both conditions are awaited together: a line that vanished without the audio playing would not
  // count as recovery.
  EXPECT_TRUE(spinUntil([&] { return !error->isVisible() && audio->playing(); }));
}

// The follow-along bar cuts its text only where the text does not fit the bar.
TEST_F(PlayerPageTest, TheFollowAlongBarElidesOnlyWhatDoesNotFit) {
  const QString shortText = QStringLiteral("雨停之后的城市安静下来。");
  const QString longText = QStringLiteral("雨停之后的城市安静下来，街灯一盏一盏亮起，行人撑着伞慢慢走过长长的石板路。");
  detached(manager->initPlaylistAndPlay(0, 0, playlist("2"), shortText + QStringLiteral("\n") + longText, 0),
           QStringLiteral("listen"));
  ASSERT_TRUE(spinUntil([&] { return speech && !speech->spoken.empty(); }));
  // The first report comes before the bar is laid out, as it does when the page opens.
  PlayerPage* page = openPlayer();
  // The window has not been shown yet, so the bar is filled before it has its final width. The
  // text has to be fitted again when the layout comes.
  ASSERT_TRUE(spinUntil([&] { return page->player()->info() != nullptr; }));
  TTsPlayerInfo* info = page->player()->info();
  speech->word(speech->lastId(), 0, 1);
  ASSERT_TRUE(spinUntil([&] { return !info->spoken().isEmpty(); }));
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  // Lets the layout and resize events still in the queue run, since the widths are measured right
  // after this.
  QCoreApplication::processEvents();
  ASSERT_TRUE(info->spoken().startsWith(QStringLiteral("雨停之后的城市")));
  const QLabel* text = info->text();
  // Whether the text fits depends on the fonts of the machine, so the test measures with the
  // label's own font and accepts either outcome, each with its own check.
  const bool fits = text->fontMetrics().horizontalAdvance(info->spoken()) <= text->contentsRect().width();
  if (fits) {
    EXPECT_EQ(text->text(), info->spoken());
  } else {
    // U+2026 is the ellipsis that Qt puts where it cuts a text. The width check after it catches a
    // text that was cut to the narrow width the bar had before its layout.
    EXPECT_TRUE(text->text().endsWith(QChar(0x2026)));
    EXPECT_GT(text->fontMetrics().horizontalAdvance(text->text()), text->contentsRect().width() * 3 / 4)
        << "cut where the bar ends, not long before: " << text->text().toStdString();
  }
  EXPECT_GT(text->contentsRect().width(), 200) << "the text takes most of the bar";
}

// Checks the page from top to bottom by the places of its parts in the window: chapter name,
// follow-along bar, then the slider. It also checks that the cover turns only while something
// plays.
TEST_F(PlayerPageTest, ThePlayerStacksCoverFollowAlongBarAndControlsOnAPhoneScreen) {
  detached(
      manager->initPlaylistAndPlay(
          0, 0, playlist("2"), QStringLiteral("第一章　春雨\n春雨细细地落在青石板上，巷子深处传来卖花的声音。"), 12),
      QStringLiteral("listen"));
  ASSERT_TRUE(spinUntil([&] { return speech && !speech->spoken.empty(); }));
  PlayerPage* page = openPlayer();
  window->show();
  ASSERT_TRUE(spinUntil([&] { return page->player()->info() != nullptr; }));
  speech->word(speech->lastId(), 0, 4);
  QCoreApplication::processEvents();
  PlayerWidget* player = page->player();
  // The parts have different parents, and a widget's own geometry is relative to its parent, so
  // the rectangles are mapped to the window before they are compared.
  const auto inWindow = [&](QWidget* w) { return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()); };
  const QRect name = inWindow(player->chapterName());
  const QRect info = inWindow(player->info());
  const QRect slider = inWindow(player->ctrl()->slider());
  // 187 is the middle of a window 375 wide; the 3 pixels allow for rounding in the layout.
  EXPECT_NEAR(name.center().x(), 187, 3);
  EXPECT_LT(name.bottom(), info.top());
  EXPECT_LT(info.bottom(), slider.top());
  EXPECT_EQ(info.height(), 30);
  EXPECT_TRUE(player->cover()->turning());
  // The pause is awaited, so the cover can be asked right after it without spinning.
  await(manager->audioHandler()->pause());
  EXPECT_FALSE(player->cover()->turning());
  await(manager->audioHandler()->play());
  EXPECT_LT(slider.bottom(), 812 - 81);
  keep(*window, "player_speech");
}

// The purchase sheet of a locked chapter shows the chapter's name and a way back above
// it: the back arrow and Escape each leave the player, as a tap on the backdrop does not.
// A purchase that another page asked for opens nothing here.
TEST_F(PlayerPageTest, ALockedChapterOpensThePurchaseSheetTitledWithItsName) {
  std::function<void()> bought;
  PageHost::Sheets sheets;
  // Takes the place of the real purchase content: it keeps the callback, so the test can see that
  // the page passed one, and returns a label parented to the sheet, which then owns it.
  sheets.purchase = [&](const BottomPopEvent& event, SlidingSheetController*, std::function<void()> onBought,
                        QWidget* parent) -> QWidget* {
    bought = std::move(onBought);
    return new QLabel(QStringLiteral("buy %1").arg(event.purchase()->chapterIndex), parent);
  };
  BookDetailResponse detail;
  detail.bookId = QStringLiteral("b1");
  detail.chapterInfos << ChapterInfo{.chapterId = QStringLiteral("c1"), .chapterName = QStringLiteral("第一章")}
                      << ChapterInfo{.chapterId = QStringLiteral("c2"),
                                     .chapterName = QStringLiteral("第二章"),
                                     .lockIconStatus = ChapterLock::mustBeBought};
  // The state put in the cache is the one both purchase events below refer to. Their index 1 is
  // c2, the locked chapter, whose name the header has to show.
  const std::shared_ptr<BookInfoState> book = BookInfoCache::put(detail);
  navigator->push(platform::RoutePage{QStringLiteral("/details"), [](const platform::Route&) { return new QWidget; }});
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

  struct Way {
    const char* name;
    std::function<void(PlayerPage*)> leave;
  };
  // Clicks and keys are sent to the window and not to the button, so they find their target as a
  // user's would. Something lying over the arrow would take the click.
  const Way ways[] = {
      {"the back arrow",
       [&](PlayerPage* page) {
         QToolButton* back = page->purchaseSheet()->header()->backButton();
         QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                           back->mapTo(window.get(), back->rect().center()));
       }},
      {"Escape", [&](PlayerPage*) { QTest::keyClick(window->windowHandle(), Qt::Key_Escape); }},
  };
  for (const Way& way : ways) {
    PlayerPage* page = openPlayer(nullptr, sheets);
    ASSERT_TRUE(spinUntil([&] { return page->isVisible(); }));
    PageHost otherPage({});
    // The bus hands the event to whoever listens, so the page has to compare the host in it with
    // its own. The events are processed before the check, to give a wrong reaction the time to
    // show.
    BUS().fire(BottomPopEvent::payLimiting(&otherPage, PurchaseResourcesObject{book, 1}));
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->lastEvent().has_value()) << "a request of another page";

    // The host is asked for anew in each round, because each round opens another player page with
    // a PageHost of its own.
    BUS().fire(BottomPopEvent::payLimiting(manager->purchaseHost(), PurchaseResourcesObject{book, 1}));
    ASSERT_TRUE(spinUntil([&] { return page->purchaseController()->isPanelOpen(); }));
    EXPECT_EQ(page->lastEvent()->purchase()->chapterIndex, 1);
    // Neither a tap on the backdrop nor a drag may close this sheet, so the header's arrow and
    // Escape have to work.
    EXPECT_FALSE(page->purchaseSheet()->options().backdropTapClosesPanel);
    EXPECT_FALSE(page->purchaseSheet()->options().isDraggable);
    ASSERT_TRUE(static_cast<bool>(bought));
    ReadHeader* header = page->purchaseSheet()->header();
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->isVisible());
    EXPECT_EQ(QRect(header->mapTo(page, QPoint(0, 0)), header->size()), QRect(0, 0, 375, ReadHeader::kHeight));
    EXPECT_EQ(header->titleLabel()->text(), QStringLiteral("第二章"));
    QToolButton* back = header->backButton();
    // childAt returns the topmost widget at the point, so any layer above the arrow would be
    // returned in its place.
    EXPECT_EQ(window->childAt(back->mapTo(window.get(), back->rect().center())), back) << "nothing lies over the arrow";

    way.leave(page);
    // Each round has to end on the details page, as the next one opens its player from there.
    EXPECT_TRUE(spinUntil([&] { return navigator->current()->name() == QStringLiteral("/details"); })) << way.name;
  }
}

// The chapter sheet shows the book's state while it is open: a chapter that the player finds
// bought (after a purchase anywhere) loses its lock there without reopening the page.
TEST_F(PlayerPageTest, TheChapterSheetFollowsTheLocksOfTheBookWhileOpen) {
  QVariantMap locked = playlist("4");
  // A QVariant hands out a copy of the list, so the changed chapters have to be inserted again
  // before they count.
  QList<ChapterInfo> chapters = locked.value(QStringLiteral("list")).value<QList<ChapterInfo>>();
  chapters[1].lockIconStatus = ChapterLock::mustBeBought;
  locked.insert(QStringLiteral("list"), QVariant::fromValue(chapters));
  manager->initPlaylist(locked);
  PlayerPage* page = openPlayer();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  QToolButton* list = page->player()->listButton();
  ASSERT_TRUE(spinUntil([&] { return list->isVisible(); }));
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, list->mapTo(window.get(), list->rect().center()));
  ASSERT_TRUE(spinUntil([&] { return page->player()->chapterSheet()->isPanelOpen(); }));
  // At rest, so that the opening (awaited by the list button's task) has ended with the page.
  auto* opened = page->player()->findChild<SlidingSheet*>();
  ASSERT_NE(opened, nullptr);
  ASSERT_TRUE(spinUntil([&] { return opened->openFraction() == 1.0 && !opened->animation()->isAnimating(); }));
  QCoreApplication::processEvents();
  // The pointer is kept to show later that the sheet was updated and not rebuilt.
  auto* sheet = page->findChild<ChapterInfoWidget*>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(ChapterTitleListRules::mark(sheet->titleList()->list()[1]), ChapterTitleListRules::Mark::lock);

  // No events are processed between this call and the checks, so the new lock state has to reach
  // the open sheet within the call itself.
  manager->setLockIconStatus(1, ChapterLock::bought);  // what a load of the chapter, bought now, does
  EXPECT_EQ(page->findChild<ChapterInfoWidget*>(), sheet) << "the same sheet, not one made again";
  EXPECT_EQ(ChapterTitleListRules::mark(sheet->titleList()->list()[1]), ChapterTitleListRules::Mark::owned);
  // The manager and the cache have to share one state object for the book; with two, a change made
  // through one would be missed by readers of the other.
  EXPECT_EQ(manager->bookState(), BookInfoCache::find(QStringLiteral("b1")));
}

// The pill's shadow is painted under it, in room the box keeps around the pill: no
// button of the mini player is drawn through a graphics effect, and the pill keeps its
// size and place.
TEST_F(PlayerPageTest, TheMiniPlayerStandsOnAPaintedShadowWithoutGraphicsEffects) {
  detached(manager->initPlaylistAndPlay(0, 0, playlist("2"), QStringLiteral("一二三四"), 0), QStringLiteral("listen"));
  ASSERT_TRUE(spinUntil([&] { return speech && !speech->spoken.empty(); }));
  OverlayManager::injectOverlay(makeMiniPlayer(manager->audioHandler()), OverlayKey::music);
  window->show();
  auto* mini = window->findChild<MiniPlayer*>();
  ASSERT_NE(mini, nullptr);
  EXPECT_EQ(mini->graphicsEffect(), nullptr);
  // The search goes through all levels below the mini player, so an effect on a nested part would
  // be found too.
  for (QWidget* widget : mini->findChildren<QWidget*>()) EXPECT_EQ(widget->graphicsEffect(), nullptr) << widget;
  const QMargins room = MiniPlayer::shadowRoom();
  EXPECT_GT(room.bottom(), room.top()) << "the shadow falls below";
  // The widget is larger than the pill by the room for its shadow. Size and place are therefore
  // measured on the pill, which has to stand at (270, 672), the place the drag rules start from.
  const QRect pill = mini->rect().marginsRemoved(room);
  EXPECT_EQ(pill.size(), QSize(100, 40));
  EXPECT_EQ(mini->mapTo(mini->parentWidget(), pill.topLeft()), QPoint(270, 672));
  // Drawn on a transparent ground and without the window background, so any alpha above 0 comes
  // from something the widget painted itself.
  const QImage picture = testing_support::renderView(mini, 1, Qt::transparent, QWidget::DrawChildren);
  // QRect::bottom() is the last row inside the pill, so two rows further down lies outside it and
  // can only show the shadow.
  EXPECT_GT(picture.pixelColor(pill.center().x(), pill.bottom() + 2).alpha(), 0) << "a shadow under the pill";
  EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0) << "nothing beyond the shadow's corner";
  EXPECT_GT(picture.pixelColor(pill.center()).alpha(), 0) << "the pill itself";
}

// The icon buttons of the player, of its chapter sheet and of the mini player are the
// pointer's: the focus a sheet hands on when it opens never lands on one and leaves a
// frame drawn around it.
TEST_F(PlayerPageTest, NoIconButtonOfThePlayerItsSheetOrTheMiniPlayerTakesTheFocus) {
  detached(manager->initPlaylistAndPlay(0, 0, playlist("2"), QStringLiteral("一二三四"), 0), QStringLiteral("listen"));
  ASSERT_TRUE(spinUntil([&] { return speech && !speech->spoken.empty(); }));
  PlayerPage* page = openPlayer();
  OverlayManager::injectOverlay(makeMiniPlayer(manager->audioHandler()), OverlayKey::music);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  QToolButton* list = page->player()->listButton();
  ASSERT_TRUE(spinUntil([&] { return list->isVisible(); }));
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, list->mapTo(window.get(), list->rect().center()));
  // The sheet's buttons do not exist before it is opened, so the search below would miss them
  // without this wait.
  ASSERT_TRUE(spinUntil([&] { return page->findChild<ChapterInfoWidget*>() != nullptr; }));
  auto* opened = page->player()->findChild<SlidingSheet*>();
  ASSERT_NE(opened, nullptr);
  ASSERT_TRUE(spinUntil([&] { return opened->openFraction() == 1.0 && !opened->animation()->isAnimating(); }));
  QCoreApplication::processEvents();
  auto* mini = window->findChild<MiniPlayer*>();
  ASSERT_NE(mini, nullptr);
  for (QWidget* holder : {static_cast<QWidget*>(page), static_cast<QWidget*>(mini)}) {
    const QList<QAbstractButton*> buttons = holder->findChildren<QAbstractButton*>();
    // Without a button to look at, the loop would pass without having checked anything.
    EXPECT_FALSE(buttons.isEmpty());
    for (const QAbstractButton* button : buttons)
      EXPECT_EQ(button->focusPolicy(), Qt::NoFocus)
          << holder->metaObject()->className() << " " << button->parentWidget()->metaObject()->className() << " "
          << button->text().toStdString();
  }
  // The cast gives null when nothing has the focus as well as when another kind of widget has it;
  // both are fine here.
  EXPECT_EQ(qobject_cast<QAbstractButton*>(QApplication::focusWidget()), nullptr);
}

TEST_F(PlayerPageTest, TheMiniPlayersCloseButtonStopsPlayback) {
  detached(manager->initPlaylistAndPlay(0, 0, playlist("2"), QStringLiteral("一二三四"), 0), QStringLiteral("listen"));
  ASSERT_TRUE(spinUntil([&] { return speech && !speech->spoken.empty(); }));
  OverlayManager::injectOverlay(makeMiniPlayer(manager->audioHandler()), OverlayKey::music);
  window->show();
  ASSERT_TRUE(OverlayManager::isShown(OverlayKey::music));
  keep(*window, "mini_player");
  auto* mini = window->findChild<MiniPlayer*>();
  ASSERT_NE(mini, nullptr);
  // The cast relies on makeMiniPlayer putting the pill directly into its drag box. The place is
  // that of the pill, without the room for its shadow.
  EXPECT_EQ(static_cast<DragHoverBothSidesWidget*>(mini->parentWidget())->place(), QPointF(270, 672));
  mini->closeButton()->click();
  // Closing is not immediate, so the test waits for the overlay to go. After that it reads the
  // manager and no longer the mini player, which may have gone with its overlay.
  ASSERT_TRUE(spinUntil([&] { return !OverlayManager::hasOverlay(OverlayKey::music); }));
  EXPECT_FALSE(manager->audioHandler()->playbackState().value().playing);
}

// The whole box is the handle, its buttons too: a drag that starts on the close or
// the play button moves it as one on the cover does, and the part it started on does
// nothing; a press that does not move stays the button's.
TEST_F(PlayerPageTest, TheMiniPlayerMovesWhenDraggedFromAnyPartAndItsButtonsKeepTheirTaps) {
  detached(manager->initPlaylistAndPlay(0, 0, playlist("2"), QStringLiteral("一二三四"), 0), QStringLiteral("listen"));
  ASSERT_TRUE(spinUntil([&] { return speech && !speech->spoken.empty(); }));
  OverlayManager::injectOverlay(makeMiniPlayer(manager->audioHandler()), OverlayKey::music);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  auto* mini = window->findChild<MiniPlayer*>();
  ASSERT_NE(mini, nullptr);
  auto* box = static_cast<DragHoverBothSidesWidget*>(mini->parentWidget());
  auto* play = mini->findChild<PlaybackIconButton*>();
  ASSERT_NE(play, nullptr);
  const auto playing = [&] { return manager->audioHandler()->playbackState().value().playing; };
  // Playback has to be running before the drags, or the later check that nothing was paused would
  // prove nothing.
  ASSERT_TRUE(playing());
  QWindow* screen = window->windowHandle();
  const auto centreOf = [&](const QWidget* part) { return part->mapTo(window.get(), part->rect().center()); };

  // Each drag ends on the other half of the screen: the box snaps to that edge.
  const struct {
    const char* part;
    QWidget* widget;
    QPoint to;
    QPointF snapped;
  } drags[] = {{"close", mini->closeButton(), {60, 300}, {5, 280}},
               {"play", play, {300, 400}, {270, 380}},
               {"cover", mini->coverPart(), {80, 500}, {5, 480}}};
  for (const auto& d : drags) {
    SCOPED_TRACE(d.part);
    // Worked out in each round, because the drag before has moved the box and its parts.
    const QPoint from = centreOf(d.widget);
    QTest::mousePress(screen, Qt::LeftButton, {}, from);
    // Moves in eight steps, as a pointer would, and not in one leap. Multiplying before dividing
    // makes the last step land exactly on the drop point.
    for (int step = 1; step <= 8; ++step) QTest::mouseMove(screen, from + (d.to - from) * step / 8);
    QTest::mouseRelease(screen, Qt::LeftButton, {}, d.to);
    EXPECT_EQ(box->place(), d.snapped);
    EXPECT_TRUE(OverlayManager::hasOverlay(OverlayKey::music)) << "not closed";
    EXPECT_TRUE(playing()) << "not paused";
    // A press on the cover that doesn't move would be a tap, so a drag from there must not open
    // the player; the list of routes has to stay empty.
    EXPECT_TRUE(navigator->routes().isEmpty()) << "the player not opened";
  }
  // Pressed and let go where it was pressed, the play button pauses.
  QTest::mouseClick(screen, Qt::LeftButton, {}, centreOf(play));
  EXPECT_TRUE(spinUntil([&] { return !playing(); }));
  EXPECT_EQ(box->place(), drags[2].snapped) << "a tap moves nothing";
}

}  // namespace
