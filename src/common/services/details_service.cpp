/*
 * Carries out the shared book actions by joining BookInfoCache, the repositories, the navigator
 * and the player. A book is loaded in one of two ways: initData streams answers into the cache and
 * lets failures reach its consumer, while _getBook makes a single request and turns a failure into
 * an empty optional. Callers of _getBook decide what becomes of the answer, and a reload becomes
 * visible to other holders only once it is put into the cache. The coroutines take book ids by
 * value, because a reference could dangle once they suspend.
 */
#include "common/services/details_service.h"

#include "common/extension/sliding_sheet.h"
#include "common/routers/app_pages.h"
#include "common/services/collection_service.h"
#include "common/services/history_service.h"
#include "common/services/user_service.h"
#include "common/utils/list/chapter_title_list_controllor.h"
#include "common/utils/player/player_manager.h"
#include "common/utils/pop/page_host.h"
#include "common/utils/tools/detached.h"
#include "common/utils/tools/tips.h"
#include "data/entities/book_type.h"
#include "data/repositories/book_repository.h"
#include "platform/logger.h"
#include "platform/navigator.h"
#include "platform/services.h"

#include <QVariant>

namespace {

// These are the handler numbers that play() hands to initPlaylistAndPlay.
constexpr int kSpeechHandler = 0;
constexpr int kAudioHandler = 1;

// An absent field becomes an invalid QVariant, so its key still appears in the map but carries no
// value.
template <typename T>
QVariant valueOf(const std::optional<T>& value) {
  return value ? QVariant::fromValue(*value) : QVariant();
}

// Without a root navigator the request is silently dropped.
void open(const QString& route, QVariantMap arguments = {}) {
  if (platform::Navigator* navigator = platform::Navigator::root()) navigator->pushNamed(route, std::move(arguments));
}

// The reader of a book type; any other type opens the table's first route.
QString readerOf(std::optional<BookType> bookType) {
  if (bookType == BookType::comic) return AppRoutes::read;
  if (playsWithText(bookType)) return AppRoutes::readBook;
  return QString();
}

}  // namespace

DetailsService::DetailsService() = default;

DetailsService::~DetailsService() = default;

DetailsService& DetailsService::to() { return platform::Services::find<DetailsService>(); }

// Searches from the front, so the first of several chapters with the same id wins. A chapter
// without an id never matches.
std::optional<int> DetailsService::findChapterIndexByChatperId(const BookDetailResponse& book,
                                                               const QString& chapterId) {
  for (int i = 0; i < book.chapterInfos.size(); ++i) {
    if (book.chapterInfos[i].chapterId == chapterId) return i;
  }
  return std::nullopt;
}

void DetailsService::jumpToReading(const BookDetailResponse& book, ReadingJump jump) {
  std::optional<int> index = jump.chapterIndex;
  // The index takes precedence: with chapterIndex 4 and a chapterId both given, the id is not
  // looked up, even if the book has only three chapters and the range check below then stops the
  // jump.
  if (!index && jump.chapterId) index = findChapterIndexByChatperId(book, *jump.chapterId);
  if (!index) return;
  // An index the book does not have (-1 while the current chapter is unknown) opens nothing
  // rather than reading or playing past the list.
  if (*index < 0 || *index >= book.chapterInfos.size()) return;
  // This test comes before the one for downloads, so listening works the same for a chapter that
  // is neither on disk nor readable online.
  if (jump.isListen || bookTypeOf(book.bookType) == BookType::audio) {
    // Playback is started detached, so the player page opens without waiting for it.
    play(*index, book);
    open(AppRoutes::player);
    return;
  }
  const ChapterInfo& chapter = book.chapterInfos[*index];
  // An unset downloaded flag counts as not downloaded, and the chapter then needs a non-zero
  // supportOnline to open in a reader.
  if (chapter.downloaded.value_or(false) || chapter.supportOnline != 0) {
    open(readerOf(bookTypeOf(book.bookType)), {{QStringLiteral("book"), QVariant::fromValue(book)},
                                               {QStringLiteral("chapterId"), valueOf(chapter.chapterId)},
                                               {QStringLiteral("turnWay"), valueOf(book.turnWay)}});
    return;
  }
  Tips::tip(QStringLiteral("提示"), QStringLiteral("此章节只支持下载后观看"));
  open(AppRoutes::download, {{QStringLiteral("book"), QVariant::fromValue(book)}});
}

void DetailsService::play(int chapterIndex, const BookDetailResponse& book) {
  // The map holds copies taken now, so a later reload of the book does not alter the playlist
  // already handed over.
  const QVariantMap playlist{
      {QStringLiteral("bookId"), valueOf(book.bookId)},
      {QStringLiteral("author"), valueOf(book.author)},
      {QStringLiteral("bookName"), valueOf(book.title)},
      {QStringLiteral("bookCover"), valueOf(book.bookCover)},
      {QStringLiteral("list"), QVariant::fromValue(book.chapterInfos)},
      {QStringLiteral("bookType"), valueOf(book.bookType)},
  };
  // A missing book type compares unequal to novel and therefore gets the audio handler.
  const int handler = bookTypeOf(book.bookType) == BookType::novel ? kSpeechHandler : kAudioHandler;
  detached(PlayerManager::getInstance().initPlaylistAndPlay(handler, chapterIndex, playlist),
           QStringLiteral("playback start"));
}

QCoro::Task<> DetailsService::collection(QString bookId) {
  // The shared pointer keeps the state alive across the awaits below, even if the cache lets go of
  // it meanwhile.
  const std::shared_ptr<BookInfoState> state = BookInfoCache::find(bookId);
  // Checked before the sign-in test, so a book that is not cached does not send a signed-out user
  // to the sign-in page.
  if (!state) co_return;
  if (UserService::to().ifNeedLoginJump()) co_return;
  // The mark is read once, before waiting. If it was true, cancelCollection runs and success sets
  // false, whatever the state was set to in the meantime. A false answer leaves the mark alone.
  const bool collected = state->collected();
  bool changed = false;
  if (collected) {
    changed = co_await CollectionService::to().cancelCollection(bookId);
  } else {
    changed = co_await CollectionService::to().doCollection(bookId);
  }
  if (changed) state->setCollected(!collected);
}

QCoro::Task<> DetailsService::popUpPayWidget(QString bookId, int chapterIndex, std::shared_ptr<BookInfoState> pb,
                                             QPointer<PageHost> host) {
  if (!pb) pb = BookInfoCache::find(bookId);
  if (!pb) {
    std::optional<BookDetailResponse> book = co_await _getBook(bookId);
    if (!book) co_return;
    pb = BookInfoCache::findOrPut(*book);
  }
  // This reference points into the state and is valid only while pb holds it, so nothing may read
  // it after pb is moved out below.
  const QList<ChapterInfo>& chapters = pb->book().chapterInfos;
  if (chapterIndex < 0 || chapterIndex >= chapters.size()) co_return;
  if (!isLocked(chapters[chapterIndex].lockIconStatus)) co_return;
  // Loading the book may have taken a while; the QPointer reads null if the page's host was
  // destroyed during the wait.
  if (host) host->openPurchase(std::move(pb), chapterIndex);
}

void DetailsService::setCurrentChapterId(const QString& bookId, const QString& chapterId, int chapterIndex) {
  // The id is stored even when the book has no cached state; only the index update depends on the
  // cache.
  HistoryService::saveCurrentChapterId(bookId, chapterId);
  if (const std::shared_ptr<BookInfoState> state = BookInfoCache::find(bookId)) state->setChapterIndex(chapterIndex);
}

QCoro::Task<std::optional<BookDetailResponse>> DetailsService::getBookPriorityCache(QString bookId) {
  // The caller gets a copy, which later changes to the state do not reach. A book loaded below is
  // not cached here, so another call may load it again.
  if (const std::shared_ptr<BookInfoState> state = BookInfoCache::find(bookId)) co_return state->book();
  std::optional<BookDetailResponse> book = co_await _getBook(bookId);
  co_return book;
}

QCoro::Task<std::optional<BookDetailResponse>> DetailsService::refreshBook(QString bookId) {
  std::optional<BookDetailResponse> book = co_await _getBook(bookId);
  // In place: every holder of the book's state sees the reload.
  if (book) BookInfoCache::put(*book);
  co_return book;
}

QCoro::AsyncGenerator<std::shared_ptr<BookInfoState>> DetailsService::initData(QString bookId) {
  if (isLocalBook(bookId)) {
    const BookDetail answer = co_await BookRepository::localBookDetailFuture(bookId);
    // Thrown inside the generator, this surfaces at the consumer's first await on it.
    if (!answer.isSuccess()) throw MissingBook(bookId);
    std::shared_ptr<BookInfoState> state = BookInfoCache::put(answer.data);
    co_yield state;
    co_return;
  }
  QCoro::AsyncGenerator<BookDetailResponse> details = BookRepository::bookDetailStream(bookId);
  // The loop is written out because both begin() and the increment must be awaited, which a
  // range-for cannot do. The generator rests at each yield, so a consumer that stops after the
  // first state leaves the later answers out of the cache.
  for (auto it = co_await details.begin(); it != details.end(); co_await ++it) {
    std::shared_ptr<BookInfoState> state = BookInfoCache::put(*it);
    co_yield state;
  }
}

QCoro::Task<std::optional<BookDetailResponse>> DetailsService::_getBook(QString bookId) {
  BookDetail answer;
  try {
    if (isLocalBook(bookId)) {
      answer = co_await BookRepository::localBookDetailFuture(bookId);
    } else {
      answer = co_await BookRepository::remoteBookDetailFuture(bookId);
    }
  } catch (const std::exception& error) {
    // The client has raised its error event for the failure; callers see no book and do nothing.
    logger().info(QStringLiteral("the book %1 did not load: %2").arg(bookId, QString::fromUtf8(error.what())));
    co_return std::nullopt;
  }
  // Two failures are told apart here: an answer that arrived but reports no success shows its
  // message as a tip, while a thrown one was only logged above.
  if (answer.isSuccess()) co_return answer.data;
  Tips::tip(QStringLiteral("提示"), answer.message.value_or(QString()));
  co_return std::nullopt;
}

MissingBook::MissingBook(const QString& bookId)
    : std::runtime_error(QStringLiteral("the imported book %1 is not in the local tables").arg(bookId).toStdString()) {}

QCoro::Task<> DetailsService::popChapterListBottom(SlidingSheetController* sheet, ChapterTitleListControllor* list,
                                                   QString bookId, std::optional<int> chapterIndex) {
  int index = 0;
  if (chapterIndex) {
    index = *chapterIndex;
  } else if (std::shared_ptr<BookInfoState> state = BookInfoCache::find(bookId)) {
    index = state->chapterIndex();
  }
  // The list moves before the sheet, so it already stands at the chapter when the panel opens, and
  // it moves even when there is no sheet. The index is passed on unclamped, -1 included.
  if (list) list->jumpTo(index);
  if (!sheet) co_return;
  if (sheet->isPanelOpen()) {
    co_await sheet->close();
  } else {
    co_await sheet->open();
  }
}
