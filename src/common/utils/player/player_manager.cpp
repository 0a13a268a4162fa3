/*
 * Starts listening to a book and moves between its chapters. A start stores the playlist, selects
 * the chapter loader together with the handler, and lets the loader's answer decide whether the
 * mini player appears or playback pauses. The chapter list lives in the shared book state, while
 * playlist_ keeps just the texts. playIndex_ is the chapter last asked for and playingIndex_ the
 * one last handed to the handler, so the two can differ while a load runs.
 */
#include "common/utils/player/player_manager.h"

#include "common/utils/player/api.h"
#include "common/utils/player/audio_player_handler.h"
#include "common/utils/player/extend_audio_handler.h"
#include "common/utils/player/tts_player_handler.h"
#include "common/utils/pop/page_host.h"
#include "common/utils/tools/overlay_manager.h"
#include "platform/logger.h"
#include "platform/services.h"

namespace {

// A function-local static is built on first use, so the factory can be set at any point of
// start-up.
std::function<QWidget*()>& miniPlayerFactory() {
  static std::function<QWidget*()> factory;
  return factory;
}

QVariantMap emptyPlaylist() {
  return {{QStringLiteral("bookId"), QString()},
          {QStringLiteral("author"), QString()},
          {QStringLiteral("bookName"), QString()},
          {QStringLiteral("bookCover"), QString()},
          {QStringLiteral("bookType"), QString()}};
}

}  // namespace

PlayerManager::PlayerManager() : PlayerManager(PlayerBackends{platform::makeAudioPlayer, platform::makeSpeechEngine}) {}

PlayerManager::PlayerManager(PlayerBackends backends) : backends_(std::move(backends)), playlist_(emptyPlaylist()) {}

PlayerManager::~PlayerManager() = default;

PlayerManager& PlayerManager::getInstance() { return platform::Services::findOrMake<PlayerManager>(); }

void PlayerManager::setMiniPlayerFactory(std::function<QWidget*()> factory) {
  miniPlayerFactory() = std::move(factory);
}

QCoro::Task<> PlayerManager::initAudio() {
  // A second call must not build new handlers, since listeners hold on to the streams of the first
  // ones.
  if (audioHandler_) co_return;
  owner_ = std::make_unique<QObject>();
  auto* speech = new TTsPlayerHandler(backends_.speechEngine());
  auto* audio = new AudioPlayerHandler(backends_.audioPlayer());
  // The order in this list gives the handler numbers, so it has to match kSpeechHandler and
  // kAudioHandler. The switching handler belongs to owner_; audioHandler_ only points to it.
  audioHandler_ = new MainSwitchHandler({speech, audio}, owner_.get());
  api_ = std::make_unique<TTsApi>();
  co_return;
}

QCoro::Task<> PlayerManager::initPlaylistAndPlay(int handlerIndex, int chapterIndex, QVariantMap playlist) {
  co_await initPlaylistAndPlay(handlerIndex, chapterIndex, std::move(playlist), std::nullopt, std::nullopt);
}

QCoro::Task<> PlayerManager::initPlaylistAndPlay(int handlerIndex, int chapterIndex, QVariantMap playlist,
                                                 std::optional<QString> data, std::optional<int> currentIndex) {
  // A start before the audio service is up waits for it.
  if (!audioHandler_) co_await initAudio();
  initPlaylist(std::move(playlist));
  // The switch also replaces api_, so it has to finish before api_ is asked to play.
  co_await switchToHandler(handlerIndex);
  const std::optional<bool> played = co_await api_->play(chapterIndex, data, currentIndex);
  // The answer has three cases: none leaves the player and the overlay as they are, true shows the
  // mini player unless one is already there, and false pauses the handler.
  if (!played) co_return;
  if (*played) {
    if (!OverlayManager::hasOverlay(OverlayKey::music) && miniPlayerFactory()) {
      OverlayManager::injectOverlay(miniPlayerFactory()(), OverlayKey::music, false);
    }
  } else {
    co_await pauseHandler();
  }
}

QList<ChapterInfo> PlayerManager::chapters() const { return book_ ? book_->book().chapterInfos : QList<ChapterInfo>(); }

void PlayerManager::initPlaylist(QVariantMap playlist) {
  const auto text = [&](const char* key) { return playlist.value(QLatin1String(key)).toString(); };
  // The book's state when a page holds it, else one made from the playlist: the chapter
  // list lives there, so a purchase anywhere shows in the player's sheet.
  BookDetailResponse book{.bookId = text("bookId"),
                          .title = text("bookName"),
                          .bookCover = text("bookCover"),
                          .bookType = text("bookType"),
                          .author = text("author"),
                          .chapterInfos = playlist.value(QStringLiteral("list")).value<QList<ChapterInfo>>()};
  // Let go of the book played before first: the playlist's chapters count unless a page shows it.
  book_.reset();
  book_ = BookInfoCache::findOrPut(book);
  // The chapters now live in book_, and a copy left here would not see later changes to them.
  playlist.remove(QStringLiteral("list"));
  playlist_ = std::move(playlist);
  // Both indexes belong to the former book, so they restart at 0 until a load sets them.
  playIndex_ = 0;
  playingIndex_ = 0;
}

QCoro::Task<> PlayerManager::switchToHandler(int handlerIndex) {
  // The loader has to fit the handler; an index other than kSpeechHandler gets the audio loader.
  if (handlerIndex == kSpeechHandler) {
    api_ = std::make_unique<TTsApi>();
  } else {
    api_ = std::make_unique<AudioApi>();
  }
  co_await ExtendAudioHandler::switchToHandler(*audioHandler_, handlerIndex);
}

QCoro::Task<> PlayerManager::pauseHandler() {
  if (audioHandler_) co_await audioHandler_->pause();
}

QCoro::Task<> PlayerManager::skipTo(int chapterIndex) {
  if (!api_) co_return;
  const std::optional<bool> played = co_await api_->play(chapterIndex);
  if (played && !*played) co_await pauseHandler();
}

QCoro::Task<> PlayerManager::skipToNext() { co_await skipTo(playIndex_ + 1); }

QCoro::Task<> PlayerManager::skipToPrevious() { co_await skipTo(playIndex_ - 1); }

bool PlayerManager::hasNext() const {
  const qsizetype n = chapters().size();
  // With 3 chapters, index 1 has a next one (2 < 3) and index 2 has none.
  return n > 0 && playIndex_ + 1 < n;
}

bool PlayerManager::hasPrevious() const { return !chapters().isEmpty() && playIndex_ >= 1; }

QVariantMap PlayerManager::getPlayItem() const {
  QVariantMap item;
  for (const char* key : {"bookId", "author", "bookName", "bookCover", "bookType"}) {
    item.insert(QLatin1String(key), playlist_.value(QLatin1String(key)).toString());
  }
  const QList<ChapterInfo> list = chapters();
  // An index outside the list leaves "chapterId" and "chapterName" out, so the item then describes
  // just the book.
  if (playIndex_ >= 0 && playIndex_ < list.size()) {
    item.insert(QStringLiteral("chapterId"), list[playIndex_].chapterId.value_or(QString()));
    item.insert(QStringLiteral("chapterName"), list[playIndex_].chapterName.value_or(QString()));
  }
  return item;
}

quint64 PlayerManager::beginLoad(int chapterIndex) {
  // The index moves before the chapter is loaded, so another skip during the load counts from the
  // chapter asked for.
  playIndex_ = chapterIndex;
  return ++loads_;
}

void PlayerManager::loadFailed(quint64 load) {
  // Say chapter 3 plays and load 7 asks for chapter 5. If it fails as the newest, the index
  // returns to 3; if load 8 has begun meanwhile, the index belongs to that one and stays.
  if (load == loads_) playIndex_ = playingIndex_;
}

void PlayerManager::addPurchaseHost(PageHost* host) {
  // Hosts that were destroyed have become null pointers in the list and are dropped here.
  purchaseHosts_.removeAll(nullptr);
  purchaseHosts_.append(host);
}

PageHost* PlayerManager::purchaseHost() const {
  // Searched from the end, so the host added last that still exists wins.
  for (auto it = purchaseHosts_.crbegin(); it != purchaseHosts_.crend(); ++it) {
    if (*it) return *it;
  }
  return nullptr;
}

void PlayerManager::setLockIconStatus(int chapterIndex, std::optional<ChapterLock> status) {
  if (book_) book_->updateChapter(chapterIndex, [status](ChapterInfo& chapter) { chapter.lockIconStatus = status; });
}
