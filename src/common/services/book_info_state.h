#pragma once
// The shared state of one book that the details page watches and the details
// service and the readers update: the book, the index of its current chapter and
// whether it is on the shelf; and the run-wide map of these states by book id.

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
  // -1 until the current chapter is known.
  int chapterIndex() const { return chapterIndex_; }
  bool collected() const { return collected_; }

  // Fills the state: the shelf mark, the book, then the current chapter from the history.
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
  BookDetailResponse book_;
  int chapterIndex_ = -1;
  bool collected_ = false;
};

// Book id to state, for the whole run. Holders of a state keep it alive after it is forgotten here.
class BookInfoCache {
 public:
  static std::shared_ptr<BookInfoState> find(const QString& bookId);
  // Fills the book's state again when there is one; otherwise makes and keeps a new one.
  static std::shared_ptr<BookInfoState> put(const BookDetailResponse& book);
  static void remove(const QString& bookId);
};
