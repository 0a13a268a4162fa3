/*
 * Ties speech playback to the novel reader's pages. Playback states and index reports arrive
 * through subscriptions. A report for the reader's own chapter moves a cursor over that chapter's
 * pages, and the page and section it finds are announced and, with follow-along on, jumped to. A
 * report for the next chapter makes a following reader skip forward instead. Pages must be set
 * before a report can be placed; the last report is kept so that its place can be shown again
 * later.
 */
#include "pages/player/follow_along_bridge.h"

#include "common/routers/app_pages.h"
#include "common/utils/panel/jump.h"
#include "common/utils/player/extend_audio_handler.h"
#include "common/utils/player/player_manager.h"
#include "common/utils/tools/detached.h"
#include "common/utils/turn/text/paragraphs.h"
#include "data/entities/book_type.h"
#include "platform/navigator.h"

ListeningPageBridge::ListeningPageBridge(ReadBookController* controller) : controller_(controller) { watchPlayback(); }

// Ends the index subscription while the members its callback uses still exist; left to the QObject
// base, this child would go after them.
ListeningPageBridge::~ListeningPageBridge() { delete following_; }

void ListeningPageBridge::watchPlayback() {
  // The flag is set once a handler exists, so a call made too early changes nothing and
  // followAlong() can try again later.
  if (watching_) return;
  MainSwitchHandler* handler = PlayerManager::getInstance().audioHandler();
  if (!handler) return;
  watching_ = true;
  handler->playbackState().listen(this, [this](const PlaybackState& state) { playing_ = state.playing; });
}

void ListeningPageBridge::setPages(std::vector<Paragraphs*> pages) {
  pages_ = std::move(pages);
  // New pages (a load, an append, a new font size): the cursor searches afresh.
  convert_.reset();
  cursorChapter_.clear();
  forgetLastChange();
}

void ListeningPageBridge::chapterPages(const QString& chapterId) {
  // The same chapter keeps its cursor, so the search goes on from the last place. An empty result
  // is not kept: the pages are filtered again on the next call.
  if (cursorChapter_ == chapterId && !convert_.pages.empty()) return;
  convert_.reset();
  cursorChapter_ = chapterId;
  for (Paragraphs* page : pages_) {
    if (page->cacheItem && page->cacheItem->chapterId == chapterId) convert_.pages.push_back(page);
  }
}

void ListeningPageBridge::onIndexChanged(const IndexChanged& changed) {
  if (!playing_ || !controller_) return;
  if (changed.tag.bookId() != controller_->bookId()) return;
  const QString chapterId = changed.tag.id;
  if (chapterId != controller_->chapterId) {
    // The speech moved on to the next chapter: a reader that follows along goes with it.
    const QList<ChapterInfo>& list = controller_->chapterList();
    const int next = controller_->currentChapterIndex + 1;
    // Reports may keep coming while the reader is still loading, so movingTo_ lets one chapter
    // start one skip. With the reader at index 4, a report for the chapter at index 5 skips; a
    // second one for that chapter does not.
    if (controller_->ifFollowAlong && next < list.size() && list[next].chapterId == chapterId &&
        movingTo_ != chapterId) {
      movingTo_ = chapterId;
      detached(
          [](QPointer<ReadBookController> controller) -> QCoro::Task<> {
            if (controller) co_await controller->skipNext(RefreshType::refresh);
          }(controller_),
          QStringLiteral("follow into the next chapter"));
    }
    return;
  }
  movingTo_.clear();
  spoken_ = changed;
  // Only the pages of the chapter being played: another chapter's offsets mean nothing here.
  chapterPages(chapterId);
  // The report is stored before this test, so showSpokenPlace() has the newest place even when the
  // cursor stays put and nothing is announced.
  if (!convert_.updatePageIndex(changed.offset())) return;
  show(changed);
}

bool ListeningPageBridge::show(const IndexChanged& changed) {
  const bool moves = controller_->ifFollowAlong && jump_;
  if (moves) jump_->jumpToCharacter(changed.offset());
  announce(PageIndexChanged{convert_.page(), convert_.section(), changed.beginIndex, changed.endIndex});
  return moves;
}

bool ListeningPageBridge::showSpokenPlace() {
  if (!playing_ || !controller_ || !spoken_ || spoken_->tag.id != controller_->chapterId ||
      spoken_->tag.bookId() != controller_->bookId())
    return false;
  chapterPages(spoken_->tag.id);
  // The result does not matter here: the place is shown again even when the cursor has not moved.
  convert_.updatePageIndex(spoken_->offset());
  if (!convert_.page()) return false;
  return show(*spoken_);
}

void ListeningPageBridge::followAlong() {
  watchPlayback();
  MainSwitchHandler* handler = PlayerManager::getInstance().audioHandler();
  if (!handler) return;
  detached(
      [](QPointer<ListeningPageBridge> self, QPointer<MainSwitchHandler> handler) -> QCoro::Task<> {
        QPointer<IndexChangedStream> stream = co_await ExtendAudioHandler::indexChangedStream(*handler);
        if (!self || !stream) co_return;
        // Deleting the old context drops its subscription, so calling this again does not deliver
        // reports twice.
        delete self->following_;
        self->following_ = new QObject(self);
        stream->listen(self->following_.data(),
                       [bridge = self.data()](const IndexChanged& changed) { bridge->onIndexChanged(changed); });
      }(QPointer<ListeningPageBridge>(this), QPointer<MainSwitchHandler>(handler)),
      QStringLiteral("follow along"));
}

void ListeningPageBridge::tuneIn(const QString& text, int offset) {
  if (!controller_) return;
  const BookDetailResponse& book = controller_->book();
  const QVariantMap playlist{{QStringLiteral("bookId"), book.bookId.value_or(QString())},
                             {QStringLiteral("author"), book.author.value_or(QString())},
                             {QStringLiteral("bookName"), book.title.value_or(QString())},
                             {QStringLiteral("bookCover"), book.bookCover.value_or(QString())},
                             {QStringLiteral("list"), QVariant::fromValue(book.chapterInfos)},
                             {QStringLiteral("bookType"), book.bookType.value_or(QString())}};
  const int handler =
      bookTypeOf(book.bookType) == BookType::novel ? PlayerManager::kSpeechHandler : PlayerManager::kAudioHandler;
  detached(PlayerManager::getInstance().initPlaylistAndPlay(handler, controller_->currentChapterIndex, playlist, text,
                                                            offset),
           QStringLiteral("listen from here"));
  platform::Navigator* navigator = platform::Navigator::root();
  if (!navigator) return;
  // pushNamed() runs as the argument is built, so the player opens at once and the coroutine waits
  // for its result. The index subscription is renewed whatever the answer is; the follow-along
  // settings are taken over from a map and otherwise stay as they are.
  detached(
      [](QPointer<ListeningPageBridge> self, platform::RouteResult result) -> QCoro::Task<> {
        const QVariant answer = co_await result;
        if (!self) co_return;
        self->followAlong();
        if (answer.metaType() != QMetaType::fromType<QVariantMap>() || !self->controller_) co_return;
        const QVariantMap map = answer.toMap();
        // A real number from an older player counts as its whole part.
        self->controller_->pastQuantity = static_cast<int>(map.value(QStringLiteral("pastQuantity")).toDouble());
        self->controller_->ifFollowAlong = map.value(QStringLiteral("ifFollowAlong")).toBool();
        self->controller_->refreshList();
      }(QPointer<ListeningPageBridge>(this), navigator->pushNamed(AppRoutes::player)),
      QStringLiteral("player from the reader"));
}
