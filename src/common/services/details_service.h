#pragma once
// The actions on one book that the details page, the readers, the player, the
// download pages and the shelves share: opening a chapter in the right reader (or
// the player, or the download page), starting playback, the shelf toggle, the
// purchase pop-up for a locked chapter, making a chapter current, reloading a
// book. It keeps no state of its own: the shared state of each book lives in
// BookInfoCache. Pages open on the root navigator; the purchase sheet is asked of
// the host of the page that needs it.

#include "common/services/book_info_state.h"
#include "data/entities/book_detail.h"

#include <QPointer>
#include <QString>

#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <stdexcept>

class ChapterTitleListControllor;
class PageHost;
class SlidingSheetController;

// The details stream of an imported book whose row is gone.
class MissingBook : public std::runtime_error {
 public:
  explicit MissingBook(const QString& bookId);
};

// Which chapter jumpToReading opens: by index, else by id; and whether to listen to it.
struct ReadingJump {
  std::optional<QString> chapterId;
  std::optional<int> chapterIndex;
  bool isListen = false;
};

class DetailsService {
 public:
  DetailsService();
  ~DetailsService();

  // The registered service.
  static DetailsService& to();

  // The book's state as its answers come: an imported book's from the local tables (MissingBook
  // when it is gone), another's stored answer first and the service's next, as the details
  // repository streams them. Each answer fills the book's one state in place.
  QCoro::AsyncGenerator<std::shared_ptr<BookInfoState>> initData(QString bookId);
  // Loads the book again into its state; none (after a tip with the service's message)
  // when it cannot be had, and the state stays as it was.
  QCoro::Task<std::optional<BookDetailResponse>> refreshBook(QString bookId);
  // The cached book, else the loaded one.
  QCoro::Task<std::optional<BookDetailResponse>> getBookPriorityCache(QString bookId);

  static std::optional<int> findChapterIndexByChatperId(const BookDetailResponse& book, const QString& chapterId);

  // Listening, or an audio book: plays the chapter and opens "/player". Otherwise a chapter
  // on disk or readable online opens its reader; one readable only after download shows a
  // tip and opens "/download". No chapter found: nothing happens.
  void jumpToReading(const BookDetailResponse& book, ReadingJump jump);
  // Starts the book at the chapter in the player (speech synthesis for novels); opens nothing.
  void play(int chapterIndex, const BookDetailResponse& book);
  // Flips the shelf mark of a cached book once the collection service has changed.
  // Signed out: "/sign_in" opens and nothing else happens.
  QCoro::Task<> collection(QString bookId);
  // Asks the readers' bottom pop-up for the purchase sheet when the chapter must be bought.
  // `pb` is the book's state, which the sheet reads and marks as bought; without it the
  // held state is taken, else the book is loaded into one. `host` is the page's (a reader's,
  // the player's) whose pop-up opens the sheet; none: nothing opens.
  QCoro::Task<> popUpPayWidget(QString bookId, int chapterIndex, std::shared_ptr<BookInfoState> pb,
                               QPointer<PageHost> host);
  // Stores the chapter as the book's current one and moves the cached state to it.
  void setCurrentChapterId(const QString& bookId, const QString& chapterId, int chapterIndex);
  // Moves the chapter list to `chapterIndex`, else to the cached book's current chapter
  // (-1 while it is not known), else to the first; then closes the sheet when it is
  // fully open and opens it otherwise.
  QCoro::Task<> popChapterListBottom(SlidingSheetController* sheet, ChapterTitleListControllor* list, QString bookId,
                                     std::optional<int> chapterIndex = std::nullopt);

 private:
  QCoro::Task<std::optional<BookDetailResponse>> _getBook(QString bookId);
};
