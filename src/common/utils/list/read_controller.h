#pragma once
// The base controller of both readers: it loads the chapters of one book one at
// a time into the reader's data cache and steps between them. Two chapter
// positions are kept apart: the current chapter (what the user reads) and the
// chapter loaded last (the base of appending and of the last-chapter rule).
// The book and its chapters' marks are the book's shared state: the reader
// reads them from there and writes its lock marks back to it.

#include "common/services/book_info_state.h"
#include "common/utils/list/data_cache.h"
#include "common/utils/list/list_refresh.h"
#include "common/utils/section/insertion_ordered_map.h"
#include "common/utils/section/section_md5.h"
#include "data/entities/book_detail.h"
#include "data/repositories/chapter_repository.h"
#include "platform/observable.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

class PageHost;

class ReadController : public QObject, public ListRefresh {
  Q_OBJECT

 public:
  // What the reader shows while its entry list is empty.
  enum class Face { loading, networkError };

  explicit ReadController(QObject* parent = nullptr);
  ~ReadController() override;

  platform::Observable<Face> face{Face::loading};
  QString chapterId;
  int currentChapterIndex = 0;
  platform::Observable<QString> chapterName;
  // The bars shown above the page that name the current chapter (the panel's header, the
  // purchase sheet's bar): meanwhile the page leaves its own chapter title out.
  platform::Observable<int> titleBars{0};
  int loadIndex = 0;

  // The book as its shared state holds it now, with its chapters.
  const BookDetailResponse& book() const { return state_->book(); }
  const QList<ChapterInfo>& chapterList() const { return state_->book().chapterInfos; }
  const std::shared_ptr<BookInfoState>& bookState() const { return state_; }
  // The first failed load with this face; Face::loading while it goes on.
  bool networkError() const { return face.value() == Face::networkError; }
  QString bookId() const { return state_->bookId(); }

  virtual DataCacheBase& dataCache() = 0;

  // Reads "book" (the book's shared state, made from it when no page holds one) and
  // "chapterId" of the route.
  virtual void analysisArguments(const QVariantMap& arguments);
  // Opens the book at `chapterId` (the first chapter when it is not in the book);
  // the first load runs on without being awaited.
  BookDetailResponse loadData();
  // Loads chapter `index` into the cache. Throws when the chapter cannot be had;
  // answers false for a load overtaken by a newer full refresh (nothing changed).
  virtual QCoro::Task<bool> loadChapter(int index, RefreshType type) = 0;
  // Loads chapter `index` as the user asked for it (a pick in the chapter list, a
  // retry, a reload after a purchase). Never throws: a chapter that cannot be
  // opened leaves the reader where it was and is announced by openFailed.
  QCoro::Task<bool> openChapter(int index);
  // Makes chapter `index` the current one: stored as the book's current chapter,
  // named in the header, and offered for purchase when it must be bought. A chapter
  // loaded ahead and refused for want of a sign-in sends the user to sign in instead.
  void setCurrentChapterId(int index);
  // Raises the purchase sheet for chapter `index` when it must be bought.
  void offerPurchase(int index);
  // The host of the page that shows this reader: its sheets open the reader's purchases
  // and comments. None: nothing opens.
  void setPageHost(PageHost* host);
  PageHost* pageHost() const;

  bool isLast() const override;
  // Never throws: a failed load answers false with the counters put back; the
  // user's next (`refresh`) is announced by openFailed, as a failed previous is.
  QCoro::Task<bool> skipNext(RefreshType type) override;
  virtual QCoro::Task<> skipPre();
  // Fills the paragraph comment counts of a chapter, then redraws in place.
  QCoro::Task<> loadSectionComments(QString chapterId, InsertionOrderedMap<QString, SectionSignPtr> signs);
  // Replaces the reader by the sign-in page.
  virtual void toSignIn();

 signals:
  // "亲!" / "已经是最后一章了" was shown.
  void lastChapterShown();
  // A chapter the user asked for could not be opened; the reader shows what it
  // showed. `index` is the chapter to ask for again.
  void openFailed(int index);

 protected:
  // The chapter's files, its lock state already updated on the book (a
  // refusal marks it to be bought, 200 turns a 3 into 2). A 401 for a chapter
  // the user asked for (a refresh) sends the user to sign in and answers none; one
  // for a chapter loaded ahead answers no files (refusedForSignIn), and the user is
  // sent to sign in only on reaching it. None too for a load overtaken by a newer
  // full refresh (`generation` is the refresh count when the load began).
  QCoro::Task<std::optional<ChapterFiles>> obtainFiles(int index, quint64 generation, RefreshType type);
  static bool refusedForSignIn(const ChapterFiles& files);
  // A full refresh starts: every load begun before it is stale from now on.
  quint64 beginLoad(RefreshType type);
  bool isStale(quint64 generation) const { return generation != refreshGeneration_; }
  // An appended chapter that the cache holds already: a change of mode or font size
  // keeps the current chapter and asks for the next one again, while the ask made
  // before the change may still land.
  bool isListedAlready(int index, RefreshType type) {
    return type == RefreshType::append && !dataCache().findDataCacheByChapterIndexId(index).empty();
  }
  // An appended chapter that lands before the one ahead of it, still on its way (a
  // tag built again while that one loads asks past it): it is not listed out of order.
  // The ask goes back to the chapter ahead, so the tag built once that one has landed
  // asks for this one again.
  bool runsAhead(int index, RefreshType type) {
    const CacheItem* last = dataCache().lastItem();
    if (type != RefreshType::append || !last || last->chapterIndex >= index - 1) return false;
    if (loadIndex >= index) loadIndex = index - 1;
    return true;
  }
  void setLockIconStatus(int index, std::optional<ChapterLock> status);
  // Shown when the user asks past the final chapter.
  virtual void showLastChapterTip();

 private:
  QCoro::Task<> firstLoad(int index);

  std::shared_ptr<BookInfoState> state_;
  QPointer<PageHost> pageHost_;
  quint64 refreshGeneration_ = 0;
  // Ids of the chapters loaded ahead and refused for want of a sign-in.
  QSet<QString> signInAhead_;
};
