/*
 * Keeps one live state per book id and refills it in place. BookInfoCache::put finds or makes the
 * state and runs init, which stores the book before it looks up the chapter index, because the
 * stored chapter is searched for in the list just set. The setters emit only on a real difference,
 * so repeated fills and shelf signals stay silent when nothing changed. The map holds weak
 * pointers and does not keep a state alive.
 */
#include "common/services/book_info_state.h"

#include "common/services/collection_service.h"
#include "common/services/history_service.h"
#include "common/services/user_service.h"
#include "platform/services.h"

#include <QHash>

namespace {

// Held by the pages, readers and services that show a book; the map only finds them.
QHash<QString, std::weak_ptr<BookInfoState>>& states() {
  static QHash<QString, std::weak_ptr<BookInfoState>> map;
  return map;
}

// Compares ids position by position, so a changed lock or download mark still counts as the same
// list, while a reordered or longer one does not.
bool sameChapters(const QList<ChapterInfo>& a, const QList<ChapterInfo>& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (a[i].chapterId != b[i].chapterId) return false;
  return true;
}

}  // namespace

BookInfoState::BookInfoState() = default;

BookInfoState::~BookInfoState() = default;

void BookInfoState::init(const BookDetailResponse& book) {
  const QString bookId = book.bookId.value_or(QString());
  // Pages that open a book without the shelf service (tests, early start-up) see it off the shelf.
  CollectionService* shelf = platform::Services::tryFind<CollectionService>();
  // init runs again on every put; the unique connection keeps one signal from calling followShelf
  // several times.
  if (shelf) connect(shelf, &CollectionService::shelfChanged, this, &BookInfoState::followShelf, Qt::UniqueConnection);
  if (auto* users = platform::Services::tryFind<UserService>()) {
    connect(&users->rxIsLogin(), &platform::ObservableBase::changed, this, &BookInfoState::followShelf,
            Qt::UniqueConnection);
  }
  // Asks with the incoming id, because book_ is still empty or from the last fill until setBook
  // runs.
  setCollected(shelf && shelf->isCollected(bookId));
  setBook(book);
  setChapterIndexByHistory(bookId);
}

// A different chapter list replaces the whole book with a single bookChanged. With the same list,
// the held chapters are put into the copy so that the comparison sees only the other fields, then
// each chapter goes through updateChapter. One changed lock among 200 chapters thus gives one
// chapterChanged and no bookChanged.
void BookInfoState::setBook(const BookDetailResponse& book) {
  if (!sameChapters(book_.chapterInfos, book.chapterInfos)) {
    book_ = book;
    emit bookChanged();
    return;
  }
  BookDetailResponse rest = book;
  rest.chapterInfos = book_.chapterInfos;
  const bool restChanged = !(rest == book_);
  if (restChanged) book_ = std::move(rest);
  for (int i = 0; i < book.chapterInfos.size(); ++i)
    updateChapter(i, [&](ChapterInfo& chapter) { chapter = book.chapterInfos[i]; });
  if (restChanged) emit bookChanged();
}

void BookInfoState::followShelf() {
  const CollectionService* shelf = platform::Services::tryFind<CollectionService>();
  setCollected(shelf && shelf->isCollected(bookId()));
}

void BookInfoState::setChapterIndexByHistory(const QString& bookId) {
  const QString chapterId = HistoryService::getCurrentChapterId(bookId);
  if (chapterId.isEmpty()) {
    setChapterIndex(0);
    return;
  }
  for (int i = 0; i < book_.chapterInfos.size(); ++i) {
    if (book_.chapterInfos[i].chapterId == chapterId) {
      setChapterIndex(i);
      return;
    }
  }
}

void BookInfoState::setChapterIndex(int index) {
  if (chapterIndex_ == index) return;
  chapterIndex_ = index;
  emit chapterIndexChanged(index);
}

void BookInfoState::setCollected(bool collected) {
  if (collected_ == collected) return;
  collected_ = collected;
  emit collectedChanged(collected);
}

void BookInfoState::updateChapter(int index, const std::function<void(ChapterInfo&)>& change) {
  if (index < 0 || index >= book_.chapterInfos.size() || !change) return;
  // The change works on a copy, so it can be compared with the held chapter before anything is
  // written or emitted.
  ChapterInfo chapter = book_.chapterInfos[index];
  change(chapter);
  if (chapter == book_.chapterInfos[index]) return;
  book_.chapterInfos[index] = std::move(chapter);
  emit chapterChanged(index);
}

std::shared_ptr<BookInfoState> BookInfoCache::find(const QString& bookId) {
  const auto it = states().constFind(bookId);
  if (it == states().constEnd()) return nullptr;
  std::shared_ptr<BookInfoState> state = it->lock();
  // The last holder has let go; its dead entry is dropped at this lookup.
  if (!state) states().remove(bookId);
  return state;
}

std::shared_ptr<BookInfoState> BookInfoCache::put(const BookDetailResponse& book) {
  const QString bookId = book.bookId.value_or(QString());
  std::shared_ptr<BookInfoState> state = find(bookId);
  if (!state) {
    state = std::make_shared<BookInfoState>();
    states().insert(bookId, state);
  }
  state->init(book);
  return state;
}

std::shared_ptr<BookInfoState> BookInfoCache::findOrPut(const BookDetailResponse& book) {
  std::shared_ptr<BookInfoState> state = find(book.bookId.value_or(QString()));
  return state ? state : put(book);
}

void BookInfoCache::remove(const QString& bookId) { states().remove(bookId); }
