#include "pages/download/download_controller.h"

#include "common/utils/tools/detached.h"
#include "common/utils/tools/file_utils.h"
#include "data/modle/local_book.h"
#include "data/repositories/book_repository.h"
#include "data/service/database/database_service.h"
#include "pages/download/download_ctrl.h"

#include <QPointer>
#include <QStorageInfo>

namespace {
std::function<std::optional<double>(const QString&)>& probe() {
  static std::function<std::optional<double>(const QString&)> p = [](const QString& folder) -> std::optional<double> {
    const QStorageInfo storage(folder);
    if (!storage.isValid()) return std::nullopt;
    return double(storage.bytesAvailable()) / (1024.0 * 1024.0);
  };
  return p;
}
}  // namespace

bool DownloadChapterViewModde::canSelect() const {
  if (!local) return true;
  const qint64 status = local->status.value_or(0);
  return status == -1 || status == 4;
}

void DownloadChapterViewModde::initDownload() {
  if (!local) local = std::make_shared<LocalChatper>();
  local->bookId = chapter.bookId;
  local->chapterId = chapter.chapterId;
  local->sort = chapter.sort;
  local->chatperName = chapter.chapterName;
  local->status = 0;
  local->cancelled = false;
}

void DownloadController::setFreeSpaceProbe(std::function<std::optional<double>(const QString&)> p) {
  probe() = std::move(p);
}

void DownloadController::analysisArguments(const QVariantMap& arguments) {
  const QVariant book = arguments.value(QStringLiteral("book"));
  if (book.canConvert<BookDetailResponse>()) book_ = book.value<BookDetailResponse>();
}

QCoro::Task<> DownloadController::loadData() {
  const QPointer<DownloadController> self(this);
  const quint64 generation = ++generation_;
  const QString folder = FileUtils::findPath(QLatin1String(FileUtils::kComic));
  freeSpace_ = FileUtils::formatSize(probe()(folder).value_or(0), QStringLiteral("M"));

  QStringList columns;
  columns << QStringLiteral("chapter_id") << QStringLiteral("status") << QStringLiteral("size");
  LocalChatper ofBook{.bookId = book_.bookId};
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
  for (ChapterInfo& chapter : book_.chapterInfos) {
    chapter.size = estimate;
    DownloadChapterViewModde entry;
    entry.chapter = chapter;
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
  const BookDetailResponse sized = co_await BookRepository::findChapterListCarrySize(book_.bookId.value_or(QString()));
  if (!self || generation != generation_) co_return;
  for (const ChapterInfo& chapter : sized.chapterInfos) {
    if (chapter.size.value_or(0) == 0) continue;
    for (auto& entry : entries_)
      if (entry.chapterId == chapter.chapterId) entry.chapter.size = chapter.size;
    for (auto& own : book_.chapterInfos)
      if (own.chapterId == chapter.chapterId) own.size = chapter.size;
  }
  emit updated();
}

QCoro::Task<> DownloadController::downloadChapter() {
  const QPointer<DownloadController> self(this);
  QList<DownloadChapterViewModde*> chosen;
  for (auto& entry : entries_)
    if (entry.selected) chosen << &entry;
  if (chosen.isEmpty()) co_return;
  QList<std::shared_ptr<LocalChatper>> chapters;
  for (auto* entry : chosen) {
    entry->initDownload();
    chapters << entry->local;
  }
  LocalBook book{.bookId = book_.bookId,
                 .bookName = book_.title,
                 .bookCover = book_.bookCover,
                 .bookType = book_.bookType,
                 .turnWay = book_.turnWay,
                 .remote = 1};
  LocalBook where{.bookId = book_.bookId};
  co_await DatabaseService::saveIfNotExist(std::move(where), std::move(book));
  const QString folder = FileUtils::findPath(QLatin1String(FileUtils::kComic));
  for (const auto& chapter : chapters) {
    chapter->basePath = folder;
    LocalChatper which{.chapterId = chapter->chapterId, .bookId = chapter->bookId};
    LocalChatper values = *chapter;
    values.id.reset();
    const std::optional<LocalChatper> found =
        co_await DatabaseService::saveOrUpdate(std::move(which), std::move(values));
    if (found && found->id) chapter->id = found->id;
  }
  detached(DownloadCtrl::commitTask(DownloadTask{book_.bookId.value_or(QString()), chapters}),
           QStringLiteral("download"));
  Q_UNUSED(self);
}
