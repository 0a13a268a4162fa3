/*
 * Steps a reader through one book: the route's arguments choose the book state and chapter,
 * loadData starts the first load, and skipNext, skipPre and openChapter ask for others through the
 * subclass's loadChapter. Loads are coroutines that may resume after the controller is gone or
 * after a newer refresh, so they hold a weak pointer to it and compare a generation number before
 * touching members. Refusals are recorded as lock marks on the shared book state, or as chapter
 * ids that wait for a sign-in until the user reaches them.
 */
#include "common/utils/list/read_controller.h"

#include "common/utils/pop/page_host.h"

#include "common/routers/app_pages.h"
#include "common/services/details_service.h"
#include "common/utils/tools/detached.h"
#include "common/utils/tools/tips.h"
#include "data/net/http_failure.h"
#include "data/net/request_owner.h"
#include "data/repositories/comment_repository.h"
#include "platform/logger.h"
#include "platform/navigator.h"

#include <QPointer>

namespace {
constexpr qint64 kUnauthorized = 401;
}  // namespace

// Starts with an empty state of its own, so that book() and chapterList() have something to read
// before the route's arguments arrive.
ReadController::ReadController(QObject* parent) : QObject(parent), state_(std::make_shared<BookInfoState>()) {}

ReadController::~ReadController() = default;

void ReadController::analysisArguments(const QVariantMap& arguments) {
  if (const auto it = arguments.constFind(QStringLiteral("book")); it != arguments.constEnd()) {
    // The route's book is read once, into the book's one state.
    state_ = BookInfoCache::findOrPut(it->value<BookDetailResponse>());
  }
  // Without the argument this becomes an empty string, replacing any earlier id.
  chapterId = arguments.value(QStringLiteral("chapterId")).toString();
}

BookDetailResponse ReadController::loadData() {
  face.set(Face::loading);
  const int index = DetailsService::findChapterIndexByChatperId(book(), chapterId).value_or(0);
  // Set before the load starts, because isLast and skipNext count from it.
  loadIndex = index;
  firstLoad(index);
  return book();
}

QCoro::Task<> ReadController::firstLoad(int index) {
  QPointer<ReadController> self(this);
  try {
    co_await loadChapter(index, RefreshType::refresh);
  } catch (const std::exception& error) {
    // The error may arrive after the reader was closed; nothing of it may be touched then.
    if (!self) co_return;
    logger().error(QStringLiteral("chapter %1 failed: %2").arg(index).arg(QString::fromUtf8(error.what())));
    // Whatever failed (the network, a missing file, an answer without text),
    // waiting longer shows nothing: the error face replaces the loading one.
    face.set(Face::networkError);
    dataCache().refresh(false, RefreshType::refreshPage);
  }
}

// An append takes the current number without raising it. If an append began at 4 and a refresh
// then makes it 5, isStale(4) holds and the append's answer is dropped, while appends under the
// same number do not overtake each other.
quint64 ReadController::beginLoad(RefreshType type) {
  if (type == RefreshType::refresh) ++refreshGeneration_;
  return refreshGeneration_;
}

void ReadController::setLockIconStatus(int index, std::optional<ChapterLock> status) {
  state_->updateChapter(index, [status](ChapterInfo& chapter) { chapter.lockIconStatus = status; });
}

bool ReadController::refusedForSignIn(const ChapterFiles& files) { return files.code == kUnauthorized; }

QCoro::Task<std::optional<ChapterFiles>> ReadController::obtainFiles(int index, quint64 generation, RefreshType type) {
  const QList<ChapterInfo>& list = chapterList();
  if (index < 0 || index >= list.size()) throw std::out_of_range("no such chapter");
  // A copy, because the book's list may be replaced while the request is under way; the id is
  // compared again after the wait to prove that the index still means the same chapter.
  const QString id = list[index].chapterId.value_or(QString());
  QPointer<ReadController> self(this);
  QCoro::Task<ChapterFiles> loading =
      RequestOwner::start(this, [this, &id] { return ChapterRepository::loadRepository(bookId(), id); });
  ChapterFiles files = co_await std::move(loading);
  // The weak pointer is tested first, since isStale reads a member.
  if (!self || isStale(generation)) co_return std::nullopt;
  // Only a refresh leaves for the sign-in page at once; an append goes on to the branch below,
  // which keeps the reader open.
  if (files.code == kUnauthorized && type == RefreshType::refresh) {
    toSignIn();
    co_return std::nullopt;
  }
  // The book was reloaded meanwhile with another chapter at this place: the answer is stale.
  if (index >= chapterList().size() || chapterList()[index].chapterId != id) co_return std::nullopt;
  if (files.code == kUnauthorized) {
    // Loaded ahead, before the user read anything of it: a sign-in now would take
    // the chapter being read away. It stays shut at its place until reached.
    signInAhead_.insert(id);
    // Carries the code but no files, so that refusedForSignIn can tell this from the empty answer
    // of a stale load.
    co_return ChapterFiles{.code = files.code, .message = files.message};
  }
  // Any answer other than a 401 settles an earlier refusal, so reaching the chapter no longer
  // leads to the sign-in.
  signInAhead_.remove(id);
  const std::optional<ChapterLock> lock = chapterList()[index].lockIconStatus;
  // Every unsuccessful answer that gets this far marks the chapter as one to be bought; a success
  // changes the mark only if the chapter was locked.
  if (!files.isSuccess()) {
    setLockIconStatus(index, ChapterLock::mustBeBought);
  } else if (isLocked(lock)) {
    setLockIconStatus(index, afterPurchase(lock));
  }
  co_return files;
}

// False covers both a failed load and an overtaken one, but only the failure emits openFailed.
QCoro::Task<bool> ReadController::openChapter(int index) {
  QPointer<ReadController> self(this);
  try {
    co_return co_await loadChapter(index, RefreshType::refresh);
  } catch (const std::exception& error) {
    if (!self) co_return false;
    logger().error(QStringLiteral("chapter %1 failed: %2").arg(index).arg(QString::fromUtf8(error.what())));
    emit openFailed(index);
  }
  co_return false;
}

void ReadController::toSignIn() {
  if (platform::Navigator* navigator = platform::Navigator::root()) navigator->pushReplacementNamed(AppRoutes::signIn);
}

void ReadController::showLastChapterTip() {
  Tips::tip(QStringLiteral("亲!"), QStringLiteral("已经是最后一章了"));
  emit lastChapterShown();
}

void ReadController::setCurrentChapterId(int index) {
  if (index < 0 || index >= chapterList().size()) return;
  const ChapterInfo chapter = chapterList()[index];
  // remove() answers true only if the id was waiting, so one refusal sends the user to sign in
  // once. Returning here leaves the current chapter and its stored place as they were.
  if (signInAhead_.remove(chapter.chapterId.value_or(QString()))) {
    toSignIn();
    return;
  }
  chapterId = chapter.chapterId.value_or(QString());
  DetailsService::to().setCurrentChapterId(bookId(), chapterId, index);
  currentChapterIndex = index;
  chapterName.set(chapter.chapterName.value_or(QString()));
  offerPurchase(index);
}

// Runs on by itself, with the book state passed along; errors are left to `detached`, not to the
// caller.
void ReadController::offerPurchase(int index) {
  detached(DetailsService::to().popUpPayWidget(bookId(), index, state_, pageHost_), QStringLiteral("purchase pop-up"));
}

void ReadController::setPageHost(PageHost* host) { pageHost_ = host; }

PageHost* ReadController::pageHost() const { return pageHost_; }

// Counts from the chapter loaded last, not the one being read: with 10 chapters, loadIndex 8 still
// has a next one (10 < 10 is false), and loadIndex 9 has none (10 < 11).
bool ReadController::isLast() const { return chapterList().size() < loadIndex + 2; }

QCoro::Task<bool> ReadController::skipNext(RefreshType type) {
  // The user's own next steps from the chapter being read, even if later ones were loaded ahead;
  // an append goes on from the last one loaded.
  if (type == RefreshType::refresh) loadIndex = currentChapterIndex;
  if (chapterList().size() < loadIndex + 2) {
    showLastChapterTip();
    // Reaching the end is not a failure, so the load tag must not offer a retry.
    co_return true;
  }
  const int before = loadIndex;
  // Raised before the wait, so that a second ask made meanwhile goes for the chapter after this
  // one. From 4, this ask is 5; on failure it returns to 4 only if loadIndex is still 5.
  ++loadIndex;
  const int asked = loadIndex;
  QPointer<ReadController> self(this);
  try {
    co_return co_await loadChapter(asked, type);
  } catch (const std::exception& error) {
    if (!self) co_return false;
    logger().error(QStringLiteral("next chapter failed: %1").arg(QString::fromUtf8(error.what())));
    // The next ask asks for the same chapter again, unless another load has moved on.
    if (loadIndex == asked) loadIndex = before;
    // The load tag shows its own failure; the user's next is told here.
    if (type == RefreshType::refresh) emit openFailed(asked);
  }
  co_return false;
}

QCoro::Task<> ReadController::skipPre() {
  // Also steps from the chapter being read; at index 0 there is nothing before it, and the reader
  // stays as it is.
  loadIndex = currentChapterIndex;
  if (loadIndex - 1 < 0) {
    logger().info(QStringLiteral("已经是第一章了"));
    co_return;
  }
  co_await openChapter(loadIndex - 1);
}

// Both arguments are taken by value because the coroutine outlives the call. The map's copy still
// holds pointers to the same signs, so the counts written here reach whoever shares them.
QCoro::Task<> ReadController::loadSectionComments(QString chapterId,
                                                  InsertionOrderedMap<QString, SectionSignPtr> signs) {
  QPointer<ReadController> self(this);
  // Named: GCC 12 destroys a braced temporary handed to a coroutine twice.
  const CountCommentsSectionRequest request{.bookId = bookId(), .chapterId = chapterId};
  QCoro::Task<CountCommentsSectionResponse> counting =
      RequestOwner::start(this, [&request] { return CommentRepository::countSectionComments(request); });
  const CountCommentsSectionResponse answer = co_await std::move(counting);
  // With no counts there is nothing to redraw, so the refresh is spared.
  if (!self || answer.counts.isEmpty()) co_return;
  for (const CountCommentsSectionVO& count : answer.counts) {
    // Counts whose sign is not in the map are passed over.
    if (const SectionSignPtr* sign = signs.find(count.sign.value_or(QString()))) (*sign)->num = int(count.num);
  }
  dataCache().refresh(false, RefreshType::refreshPage);
}
