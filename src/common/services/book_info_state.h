#pragma once
// The one shared state of a book that every view of it holds and writes through:
// the book with its chapters' lock, bought and download marks, the index of its
// current chapter and whether it is on the shelf; and the run-wide map of these
// states by book id. A reload fills the same state again, so a holder never sees
// a detached copy.

#include "data/entities/book_detail.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class BookInfoState : public QObject {
  Q_OBJECT

 public:
  BookInfoState();
  ~BookInfoState() override;

  // Empty until init.
  const BookDetailResponse& book() const { return book_; }
  QString bookId() const { return book_.bookId.value_or(QString()); }
  // -1 until the current chapter is known.
  int chapterIndex() const { return chapterIndex_; }
  bool collected() const { return collected_; }

  // Fills the state: the shelf mark, the book, then the current chapter from the history.
  // The shelf mark follows the shelf service from then on: the session and its list.
  // Only what differs is told: a chapter of the same list as chapterChanged, anything
  // else as bookChanged.
  void init(const BookDetailResponse& book);
  // The position of the book's stored current chapter; 0 when none is stored, unchanged
  // when the stored chapter is not in the book.
  void setChapterIndexByHistory(const QString& bookId);
  void setChapterIndex(int index);
  void setCollected(bool collected);
  // Changes chapter `index` of the book in place (its lock mark once bought, its download
  // mark) and tells the watchers when it differs; an index the book lacks changes nothing.
  void updateChapter(int index, const std::function<void(ChapterInfo&)>& change);

 signals:
  void chapterIndexChanged(int chapterIndex);
  void chapterChanged(int index);
  void collectedChanged(bool collected);
  void bookChanged();

 private:
  void setBook(const BookDetailResponse& book);
  void followShelf();

  BookDetailResponse book_;
  int chapterIndex_ = -1;
  bool collected_ = false;
};

// Book id to state, for the whole run: a book has one state while anyone holds it.
class BookInfoCache {
 public:
  // The state someone holds, or none.
  static std::shared_ptr<BookInfoState> find(const QString& bookId);
  // Fills the book's state again when there is one; otherwise makes a new one. The caller
  // holds it: a state nobody holds is forgotten.
  static std::shared_ptr<BookInfoState> put(const BookDetailResponse& book);
  // The book's state as it is, else one made from `book` (a page opened without the details page).
  static std::shared_ptr<BookInfoState> findOrPut(const BookDetailResponse& book);
  // Forgets the book's state; its holders keep theirs, a later put makes another.
  static void remove(const QString& bookId);
};
