#include "pages/local/import_center.h"

#include "pages/local/import/import_isolate_thread.h"
#include "platform/file_utils.h"
#include "platform/logger.h"
#include "platform/root_thread_token.h"

ImportCenter::ImportCenter(platform::Disk& disk, QObject* parent)
    : TaskCenter(QStringLiteral("ImportWorker"), ImportIsolateThread::importWorkerEntrypoint(disk),
                 QStringLiteral("结束:"), QStringLiteral("import chapter error: "), parent) {}

QCoro::Task<> ImportCenter::commitTask(ImportTask task) {
  auto queued = std::make_shared<Queued>();
  queued->bookId = std::move(task.bookId);
  queued->chapters = std::move(task.chapters);
  queued->sources = std::move(task.sources);
  co_await commitQueued(std::move(queued));
}

QCoro::Task<HandlerResult> ImportCenter::runChapter(std::shared_ptr<Queued> task, int index) {
  const QString source = index < task->sources.size() ? task->sources[index] : QString();
  ImportAddCommand command{platform::rootThreadToken(), ImportLocalChapter{*task->chapters[index], source}};
  const LocalChatper& chapter = command.chapter.localChatper;
  if (chapter.status == DownloadStatus::failed && chapter.failure && !chapter.failure->isEmpty()) {
    // Its file could not be prepared (a text that could not be cut): it fails
    // with that reason, and nothing is left for the worker to do.
    HandlerResult failed{.kind = HandlerResult::Kind::unknownError, .command = command, .error = *chapter.failure};
    co_return failed;
  }
  co_return co_await isolateMain().commit(std::move(command));
}

void ImportCenter::letGo(const QStringList& sources) {
  try {
    FileUtils::removeParts(sources);
  } catch (const FileError& error) {
    // What is left goes at the next start.
    logger().error(QStringLiteral("cannot remove the parts of an import: ") + error.message());
  }
}
