#include "pages/download/download_center.h"

#include "data/net/http_failure.h"
#include "data/repositories/chapter_repository.h"
#include "data/service/database/database_service.h"
#include "pages/download/worker/download_isolate_thread.h"

#include <QSet>

namespace {
HandlerResult answerOf(HandlerResult::Kind kind, const LocalChatper& chapter) {
  HandlerResult answer;
  answer.kind = kind;
  answer.command = DownloadAddCommand{{}, chapter};
  return answer;
}
}  // namespace

DownloadCenter::DownloadCenter(platform::Disk& disk, QObject* parent)
    : TaskCenter(QStringLiteral("DownloadWorker"), DownloadIsolateThread::downloadWorkerEntrypoint(disk),
                 QStringLiteral("下载结束:"), QStringLiteral("download chapter error: "), parent) {}

QCoro::Task<> DownloadCenter::commitTask(DownloadTask task) {
  auto queued = std::make_shared<Queued>();
  queued->bookId = std::move(task.bookId);
  queued->chapters = std::move(task.chapters);
  co_await commitQueued(std::move(queued));
}

void DownloadCenter::beforeQueue(Queued& task) {
  for (const auto& chapter : task.chapters) {
    chapter->status = DownloadStatus::waiting;
    emitProgress(*chapter);
  }
}

QCoro::Task<HandlerResult> DownloadCenter::runChapter(std::shared_ptr<Queued> task, int index) {
  co_return co_await doExec(task->chapters[index]);
}

QCoro::Task<HandlerResult> DownloadCenter::doExec(std::shared_ptr<LocalChatper> chapter) {
  const QString bookId = chapter->bookId.value_or(QString());
  const QString chapterId = chapter->chapterId.value_or(QString());
  std::optional<ChapterFiles> answer;
  try {
    answer.emplace(co_await ChapterRepository::obtainingResources(bookId, chapterId));
  } catch (const HttpFailure& failure) {
    switch (failure.kind()) {
      case TransportFailure::connectionTimeout:
      case TransportFailure::receiveTimeout:
      case TransportFailure::connectionError:
        chapter->status = DownloadStatus::networkError;
        chapter->completedNum = 0;
        co_return answerOf(HandlerResult::Kind::connectionError, *chapter);
      default:
        throw;
    }
  }
  // Deleted while its file list was on the way: nothing more is done for it.
  if (chapter->cancelled) co_return answerOf(HandlerResult::Kind::cancelError, *chapter);
  if (!answer->isSuccess()) throw std::runtime_error(answer->message.value_or(QString()).toStdString());

  const QList<ObtainingResourcesResponse>& files = answer->data;
  qint64 total = 0;
  for (const auto& file : files) total += file.size.value_or(0);
  chapter->num = files.size();
  chapter->size = total;

  // Named: GCC 12 destroys a braced temporary inside a co_await expression twice.
  LocalResources itsFiles{.chapterId = chapterId, .bookId = bookId};
  const std::vector<LocalResources> recorded = co_await DatabaseService::selectList(std::move(itsFiles));
  if (chapter->cancelled) co_return answerOf(HandlerResult::Kind::cancelError, *chapter);
  QSet<QString> names;
  qint64 recordedSize = 0;
  for (const LocalResources& row : recorded) {
    names.insert(row.fileName.value_or(QString()));
    recordedSize += row.size.value_or(0);
  }
  QList<ObtainingResourcesResponse> left;
  for (const auto& file : files) {
    if (!names.contains(file.fileName.value_or(QString()))) left << file;
  }
  // The chapter's received bytes are those of its recorded files.
  chapter->completedSize = recordedSize;
  if (!left.isEmpty()) {
    // Paused while its list came: the worker is not given it until the queue goes on.
    if (isPaused()) co_return answerOf(HandlerResult::Kind::cancelError, *chapter);
    chapter->completedNum = files.size() - left.size();
    DownloadAddCommand command{left, *chapter};
    co_return co_await isolateMain().commit(std::move(command));
  }
  chapter->status = DownloadStatus::done;
  chapter->completedNum = files.size();
  co_return answerOf(HandlerResult::Kind::result, *chapter);
}
