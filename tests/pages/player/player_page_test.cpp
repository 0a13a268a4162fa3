#include "pages/player/player_page.h"

#include "common/extension/sliding_sheet.h"
#include "common/services/storage_service.h"
#include "common/utils/panel/read_header.h"
#include "common/utils/player/extend_audio_handler.h"
#include "common/utils/player/fake_players.h"
#include "common/utils/player/player_manager.h"
#include "common/utils/player/tts_player_handler.h"
#include "common/utils/pop/bottom_pop_up_widget.h"
#include "common/utils/tools/detached.h"
#include "common/utils/tools/event_bus.h"
#include "common/utils/tools/overlay_manager.h"
#include "data/entities/book_detail.h"
#include "pages/player/mini_player.h"
#include "pages/player/player_ctrl.h"
#include "pages/player/player_views.h"
#include "pages/player/player_widget.h"
#include "pages/player/tts_player_info.h"
#include "platform/navigator.h"
#include "platform/services.h"
#include "support/async.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QToolButton>

namespace {

using player_testing::FakeAudioPlayer;
using player_testing::FakeSpeechEngine;
using testing_support::await;
using testing_support::spinUntil;

TEST(MiniPlayerRulesTest, StartsAtTheBottomRightAndSnapsToTheEdges) {
  const QSizeF screen(375, 812);
  EXPECT_EQ(DragHoverRules::start(screen), QPointF(270, 672));
  EXPECT_EQ(DragHoverRules::follow(QPointF(200, 300)), QPointF(150, 280));
  struct Case {
    const char* name;
    QPointF dropped;
    QPointF snapped;
  };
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
  double seekedTo = -1;
  MySlider slider(10, 100, Qt::blue, [&](double v) { seekedTo = v; });
  slider.setSliderDown(true);
  slider.setSliderPosition(40);  // the drag
  EXPECT_EQ(slider.state().sliderValue, 40);
  slider.rebuild(10, 100);  // the same position again: the thumb stays where dragged
  EXPECT_EQ(slider.state().sliderValue, 40);
  EXPECT_EQ(seekedTo, -1);
  slider.setSliderDown(false);  // the end of the drag seeks
  EXPECT_EQ(seekedTo, 40);
  slider.rebuild(11, 100);
  EXPECT_EQ(slider.state().sliderValue, 11);
  EXPECT_EQ(slider.value(), 11);
}

TEST(PlayerViewsTest, TheRingClampsItsFraction) {
  CirclePercentProgress ring;
  for (auto [given, kept] : std::vector<std::pair<double, double>>{
           {0.5, 0.5}, {-1, 0}, {2, 1}, {std::numeric_limits<double>::quiet_NaN(), 0}}) {
    ring.setFraction(given);
    EXPECT_EQ(ring.fraction(), kept) << given;
  }
}

class PlayerPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    await(StorageService::init());
    manager = &platform::Services::put(std::make_unique<PlayerManager>(player_testing::fakeBackends(&audio, &speech)));
    await(manager->initAudio());
    window = std::make_unique<QWidget>();
    window->resize(375, 812);
    navigator = new platform::Navigator(window.get());
    navigator->resize(window->size());
    platform::Navigator::setRoot(navigator);
  }
  void TearDown() override {
    platform::Navigator::setRoot(nullptr);
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::Services::reset();
    StorageService::to().flush();
  }

  QVariantMap playlist(const char* bookType) const {
    QList<ChapterInfo> chapters;
    chapters << ChapterInfo{.chapterId = QStringLiteral("c1"), .chapterName = QStringLiteral("第一章")}
             << ChapterInfo{.chapterId = QStringLiteral("c2"), .chapterName = QStringLiteral("第二章")};
    return {{QStringLiteral("bookId"), QStringLiteral("b1")},
            {QStringLiteral("bookName"), QStringLiteral("青石记")},
            {QStringLiteral("bookType"), QString::fromUtf8(bookType)},
            {QStringLiteral("list"), QVariant::fromValue(chapters)}};
  }

  PlayerPage* openPlayer(platform::RouteResult* result = nullptr) {
    PlayerPage* page = nullptr;
    platform::RouteResult r =
        navigator->push(platform::RoutePage{QStringLiteral("/player"), [&](const platform::Route&) {
                                              page = new PlayerPage(*manager);
                                              return page;
                                            }});
    if (result) *result = r;
    return page;
  }

  PlayerManager* manager = nullptr;
  FakeAudioPlayer* audio = nullptr;
  FakeSpeechEngine* speech = nullptr;
  std::unique_ptr<QWidget> window;
  platform::Navigator* navigator = nullptr;
};

TEST_F(PlayerPageTest, AFollowAlongBarOpenedFromTheReaderReturnsToItWithTheSpokenPlace) {
  navigator->push(
      platform::RoutePage{QStringLiteral("/read_book"), [](const platform::Route&) { return new QWidget; }});
  detached(manager->initPlaylistAndPlay(0, 0, playlist("2"), QStringLiteral("一二三四五六七八九十"), 2),
           QStringLiteral("listen"));
  ASSERT_TRUE(spinUntil([&] { return speech && !speech->spoken.empty(); }));
  platform::RouteResult result;
  PlayerPage* page = openPlayer(&result);
  window->show();
  ASSERT_TRUE(spinUntil([&] { return page->player()->info() != nullptr; }));
  EXPECT_EQ(page->player()->title()->text(), QStringLiteral("青石记"));
  EXPECT_EQ(page->player()->chapterName()->text(), QStringLiteral("第一章"));
  speech->word(speech->lastId(), 0, 6);  // "三四五六七八" heard
  TTsPlayerInfo* info = page->player()->info();
  EXPECT_EQ(info->pastQuantity(), 8);
  EXPECT_EQ(TTsPlayerInfo::shownText(IndexChanged{.pastQuantity = 8, .data = QStringLiteral("一二三四五六七八九十")}),
            QStringLiteral("四五六七八九十"));
  info->open();
  ASSERT_TRUE(spinUntil([&] { return result.isDone(); }));
  const QVariantMap answer = result.value().toMap();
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
  ASSERT_TRUE(spinUntil([&] { return ctrl->nextButton()->property("available").toBool(); }));
  EXPECT_FALSE(ctrl->previousButton()->property("available").toBool());
  audio->playTo(65000);
  EXPECT_EQ(ctrl->positionLabel()->text(), QStringLiteral("01:05"));
  EXPECT_EQ(ctrl->durationLabel()->text(), QStringLiteral("01:00"));
}

// Saves what the window shows when ORVELLE_SCREENSHOT_DIR names a folder.
void keep(QWidget& window, const char* name) {
  const QString dir = qEnvironmentVariable("ORVELLE_SCREENSHOT_DIR");
  if (!dir.isEmpty()) window.grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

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
  const auto inWindow = [&](QWidget* w) { return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()); };
  const QRect name = inWindow(player->chapterName());
  const QRect info = inWindow(player->info());
  const QRect slider = inWindow(player->ctrl()->slider());
  EXPECT_NEAR(name.center().x(), 187, 3);
  EXPECT_LT(name.bottom(), info.top());
  EXPECT_LT(info.bottom(), slider.top());
  EXPECT_EQ(info.height(), 30);
  EXPECT_TRUE(player->cover()->turning());
  await(manager->audioHandler()->pause());
  EXPECT_FALSE(player->cover()->turning());
  await(manager->audioHandler()->play());
  EXPECT_LT(slider.bottom(), 812 - 81);
  keep(*window, "player_speech");
}

TEST_F(PlayerPageTest, ALockedChapterOpensThePurchaseSheetTitledWithItsName) {
  std::function<void()> bought;
  BottomPopUpSheets::setPurchaseSheet([&](const BottomPopEvent& event, SlidingSheetController*,
                                          std::function<void()> onBought, QWidget* parent) -> QWidget* {
    bought = std::move(onBought);
    return new QLabel(QStringLiteral("buy %1").arg(event.purchase()->chapterIndex), parent);
  });
  PlayerPage* page = openPlayer();
  window->show();
  auto book = std::make_shared<BookDetailResponse>();
  book->bookId = QStringLiteral("b1");
  book->chapterInfos << ChapterInfo{.chapterId = QStringLiteral("c1"), .chapterName = QStringLiteral("第一章")}
                     << ChapterInfo{.chapterId = QStringLiteral("c2"),
                                    .chapterName = QStringLiteral("第二章"),
                                    .lockIconStatus = 3};
  BUS().fire(BottomPopEvent::payLimiting(PurchaseResourcesObject{book, 1}));
  ASSERT_TRUE(spinUntil([&] { return page->purchaseController()->isPanelOpen(); }));
  EXPECT_EQ(page->lastEvent()->purchase()->chapterIndex, 1);
  auto* header = qobject_cast<ReadHeader*>(page->purchaseSheet()->options().bar);
  ASSERT_NE(header, nullptr);
  header->resize(375, ReadHeader::kHeight);  // the header elides its title to its width
  EXPECT_EQ(header->titleLabel()->text(), QStringLiteral("第二章"));
  EXPECT_FALSE(page->purchaseSheet()->options().backdropTapClosesPanel);
  EXPECT_FALSE(page->purchaseSheet()->options().isDraggable);
  ASSERT_TRUE(static_cast<bool>(bought));
  BottomPopUpSheets::clear();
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
  EXPECT_EQ(static_cast<DragHoverBothSidesWidget*>(mini->parentWidget())->place(), QPointF(270, 672));
  mini->closeButton()->click();
  ASSERT_TRUE(spinUntil([&] { return !OverlayManager::hasOverlay(OverlayKey::music); }));
  EXPECT_FALSE(manager->audioHandler()->playbackState().value().playing);
}

}  // namespace
