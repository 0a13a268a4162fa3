#include "common/services/book_info_state.h"

#include "common/services/collection_service.h"
#include "common/services/history_service.h"
#include "platform/services.h"

#include <QHash>

namespace {

QHash<QString, std::shared_ptr<BookInfoState>>& states() {
  static QHash<QString, std::shared_ptr<BookInfoState>> map;
  return map;
}

}  // namespace

BookInfoState::BookInfoState() = default;

BookInfoState::~BookInfoState() = default;

void BookInfoState::init(const BookDetailResponse& book) {
  const QString bookId = book.bookId.value_or(QString());
  // Pages that open a book without the shelf service (tests, early start-up) see it off the shelf.
  const CollectionService* shelf = platform::Services::tryFind<CollectionService>();
  setCollected(shelf && shelf->ifContains(bookId));
  book_ = book;
  emit bookChanged();
  setChapterIndexByHistory(bookId);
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
  ChapterInfo chapter = book_.chapterInfos[index];
  change(chapter);
  if (chapter == book_.chapterInfos[index]) return;
  book_.chapterInfos[index] = std::move(chapter);
  emit chapterChanged(index);
}

std::shared_ptr<BookInfoState> BookInfoCache::find(const QString& bookId) { return states().value(bookId); }

std::shared_ptr<BookInfoState> BookInfoCache::put(const BookDetailResponse& book) {
  const QString bookId = book.bookId.value_or(QString());
  std::shared_ptr<BookInfoState>& state = states()[bookId];
  if (!state) state = std::make_shared<BookInfoState>();
  state->init(book);
  return state;
}

void BookInfoCache::remove(const QString& bookId) { states().remove(bookId); }
