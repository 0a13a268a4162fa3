#include "pages/download/download_controller.h"

#include "common/utils/tools/detached.h"
#include "data/modle/local_book.h"
#include "data/repositories/book_repository.h"
#include "data/service/database/database_service.h"
#include "pages/download/download_ctrl.h"
#include "platform/file_utils.h"

#include <QPointer>
#include <QStorageInfo>

namespace {
std::optional<double> storageFreeSpace(const QString& folder) {
  const QStorageInfo storage(folder);
  if (!storage.isValid()) return std::nullopt;
  return double(storage.bytesAvailable()) / (1024.0 * 1024.0);
}
}  // namespace

bool DownloadChapterViewModde::canSelect() const {
  if (!local) return true;
  return mayBeChosenAgain(local->status);
}

void DownloadChapterViewModde::initDownload(DownloadStatus status) {
  if (!local) local = std::make_shared<LocalChatper>();
  local->bookId = chapter.bookId;
  local->chapterId = chapter.chapterId;
  local->sort = chapter.sort;
  local->chatperName = chapter.chapterName;
  local->status = status;
  local->cancelled = false;
}

DownloadController::DownloadController(PurchaseService& purchases, FreeSpaceProbe freeSpaceProbe)
    : purchases_(purchases),
      freeSpaceProbe_(freeSpaceProbe ? std::move(freeSpaceProbe) : FreeSpaceProbe(&storageFreeSpace)) {}

void DownloadController::analysisArguments(const QVariantMap& arguments) {
  const QVariant argument = arguments.value(QStringLiteral("book"));
  if (!argument.canConvert<BookDetailResponse>()) return;
  // Opened without the details page: the book becomes the shared one.
  watch(BookInfoCache::findOrPut(argument.value<BookDetailResponse>()));
}

const BookDetailResponse& DownloadController::book() const {
  static const BookDetailResponse none;
  return state_ ? state_->book() : none;
}

void DownloadController::watch(std::shared_ptr<BookInfoState> state) {
  QObject::disconnect(watching_);
  QObject::disconnect(reloading_);
  state_ = std::move(state);
  if (!state_) return;
  watching_ = connect(state_.get(), &BookInfoState::chapterChanged, this, [this](int index) {
    followChapter(index);
    if (!marking_) emit updated();
  });
  reloading_ = connect(state_.get(), &BookInfoState::bookChanged, this, [this] {
    for (int i = 0; i < entries_.size(); ++i) followChapter(i);
    emit updated();
  });
}

void DownloadController::followChapter(int index) {
  if (!state_ || index < 0 || index >= entries_.size() || index >= book().chapterInfos.size()) return;
  const ChapterInfo& shared = book().chapterInfos[index];
  DownloadChapterViewModde& entry = entries_[index];
  if (shared.chapterId != entry.chapter.chapterId) return;
  entry.chapter.lockIconStatus = shared.lockIconStatus;
  entry.chapter.downloaded = shared.downloaded;
}

void DownloadController::markBought(const QStringList& chapterIds) {
  if (!state_) return;
  // One redraw for the whole purchase, not one per chapter.
  marking_ = true;
  for (int i = 0; i < book().chapterInfos.size(); ++i) {
    if (!chapterIds.isEmpty() && !chapterIds.contains(book().chapterInfos[i].chapterId.value_or(QString()))) continue;
    state_->updateChapter(i,
                          [](ChapterInfo& chapter) { chapter.lockIconStatus = afterPurchase(chapter.lockIconStatus); });
  }
  marking_ = false;
  emit updated();
}

std::optional<ChapterInfo> DownloadController::chapterOf(const QString& chapterId) const {
  for (const ChapterInfo& chapter : book().chapterInfos)
    if (chapter.chapterId == chapterId) return chapter;
  return std::nullopt;
}

void DownloadController::applyProgress(const LocalChatper& chapter) {
  if (chapter.bookId != book().bookId) return;
  for (auto& entry : entries_) {
    if (entry.chapterId != chapter.chapterId) continue;
    if (!entry.local) entry.local = std::make_shared<LocalChatper>();
    *entry.local = chapter;
  }
}

QCoro::Task<> DownloadController::loadData() {
  const QPointer<DownloadController> self(this);
  const quint64 generation = ++generation_;
  const QString folder = FileUtils::findPath(QLatin1String(FileUtils::kComic));
  freeSpace_ = FileUtils::formatSize(freeSpaceProbe_(folder).value_or(0), QStringLiteral("M"));

  QStringList columns;
  columns << QStringLiteral("chapter_id") << QStringLiteral("status") << QStringLiteral("size");
  LocalChatper ofBook{.bookId = book().bookId};
  const std::vector<LocalChatper> rows = co_await DatabaseService::selectList(std::move(ofBook), columns);
  if (!self || generation != generation_) co_return;
  qint64 sum = 0, counted = 0;
  std::map<QString, LocalChatper> byId;
  for (const LocalChatper& row : rows) {
    if (row.size.value_or(0) > 0) {
      sum += *row.size;
      ++counted;
    }
    byId[row.chapterId.value_or(QString())] = row;
  }
  const qint64 estimate = counted > 0 ? sum / counted : 0;
  entries_.clear();
  for (const ChapterInfo& chapter : book().chapterInfos) {
    DownloadChapterViewModde entry;
    entry.chapter = chapter;
    entry.chapter.size = estimate;
    entry.chapterId = chapter.chapterId.value_or(QString());
    const auto found = byId.find(entry.chapterId);
    if (found != byId.end()) entry.local = std::make_shared<LocalChatper>(found->second);
    entries_ << entry;
  }
  emit updated();
  detached(findServerChapterSpace(), QStringLiteral("chapter sizes"));
}

QCoro::Task<> DownloadController::findServerChapterSpace() {
  const QPointer<DownloadController> self(this);
  const quint64 generation = generation_;
  const BookDetailResponse sized = co_await BookRepository::findChapterListCarrySize(book().bookId.value_or(QString()));
  if (!self || generation != generation_) co_return;
  for (const ChapterInfo& chapter : sized.chapterInfos) {
    if (chapter.size.value_or(0) == 0) continue;
    for (auto& entry : entries_)
      if (entry.chapterId == chapter.chapterId) entry.chapter.size = chapter.size;
  }
  emit updated();
}

QCoro::Task<bool> DownloadController::saveBook() {
  const BookDetailResponse& shared = book();
  LocalBook row{.bookId = shared.bookId,
                .bookName = shared.title,
                .bookCover = shared.bookCover,
                .bookType = shared.bookType,
                .turnWay = shared.turnWay,
                .remote = 1};
  LocalBook where{.bookId = shared.bookId};
  co_return co_await DatabaseService::saveIfNotExist(std::move(where), std::move(row));
}

QCoro::Task<std::optional<LocalChatper>> DownloadController::saveRow(std::shared_ptr<LocalChatper> chapter) {
  chapter->basePath = FileUtils::findPath(QLatin1String(FileUtils::kComic));
  LocalChatper which{.chapterId = chapter->chapterId, .bookId = chapter->bookId};
  LocalChatper values = *chapter;
  values.id.reset();
  std::optional<LocalChatper> found = co_await DatabaseService::saveOrUpdateFound(std::move(which), std::move(values));
  if (found && found->id) chapter->id = found->id;
  co_return found;
}

QCoro::Task<> DownloadController::downloadChapter() {
  QList<DownloadChapterViewModde*> chosen;
  for (auto& entry : entries_)
    if (entry.selected) chosen << &entry;
  if (chosen.isEmpty()) co_return;
  QList<std::shared_ptr<LocalChatper>> chapters;
  for (auto* entry : chosen) {
    entry->initDownload();
    chapters << entry->local;
  }
  const QString bookId = book().bookId.value_or(QString());
  co_await saveBook();
  for (const auto& chapter : chapters) co_await saveRow(chapter);
  // Queued even when the page has closed meanwhile: its rows are saved already.
  detached(DownloadCtrl::commitTask(DownloadTask{bookId, chapters}), QStringLiteral("download"));
}

QCoro::Task<DownloadController::Purchase> DownloadController::buy(PaymentType type, QStringList chapterIds) {
  const QPointer<DownloadController> self(this);
  // The service outlives the page; the controller may not outlive the payment.
  PurchaseService& purchases = purchases_;
  PaymentRequest request{.type = type, .bookId = book().bookId, .itemIds = chapterIds};
  // What was chosen is downloaded once bought: its rows are written before the payment goes.
  PurchaseDownload reserved;
  const std::function<QCoro::Task<>()> reserve = [&]() -> QCoro::Task<> {
    if (self) reserved = co_await self->reserveForPurchase();
  };
  const PurchaseService::Result result = co_await purchases.payment(std::move(request), reserve);
  if (result.outcome == PurchaseService::Outcome::busy) co_return Purchase{result, 0};
  if (result.outcome == PurchaseService::Outcome::bought && self)
    self->markBought(type == PaymentType::chosenChapters ? chapterIds : QStringList());
  PurchaseSettlement how = PurchaseSettlement::giveBack;
  if (result.outcome == PurchaseService::Outcome::bought) how = PurchaseSettlement::queue;
  if (result.outcome == PurchaseService::Outcome::unknown) how = PurchaseSettlement::byServerLocks;
  const int queued = co_await DownloadCtrl::getInstance().settlePurchase(std::move(reserved), how);
  co_return Purchase{result, queued};
}

QCoro::Task<PurchaseDownload> DownloadController::reserveForPurchase() {
  PurchaseDownload reserved;
  reserved.bookId = book().bookId.value_or(QString());
  for (auto& entry : entries_) {
    if (!entry.selected) continue;
    entry.initDownload(DownloadStatus::awaitingPayment);
    reserved.rows << entry.local;
  }
  if (reserved.rows.isEmpty()) co_return reserved;
  reserved.bookAdded = co_await saveBook();
  for (const auto& row : reserved.rows) reserved.before << co_await saveRow(row);
  emit updated();
  co_return reserved;
}
