/*
 * Runs chapter downloads one at a time on a worker thread. The host's messages arrive through the
 * inbox: an add joins the queue and starts the loop if it is idle, a cancel marks matching jobs,
 * and a stop cancels all of them and ends the thread. For each job the loop fetches the files in
 * order, with retries per file, and turns the result or the exception into one answer to the host.
 * All state belongs to this one thread, and messages are handled while a transfer is awaited, so
 * the queue needs no lock.
 */
#include "pages/download/worker/download_isolate_thread.h"

#include "build_settings.h"
#include "pages/download/worker/file_transfer.h"
#include "pages/download/worker/handle_progress.h"
#include "platform/clock.h"
#include "platform/file_utils.h"

#include <QCoro/QCoroSignal>

#include <deque>

namespace {

// How a job ends early; caught by the queue loop and answered.
struct CancelError {};
struct ConnectionError {
  QString detail;
};

// Shared by the queue and the running coroutines, so a cancel that arrives during a transfer
// reaches the same chapter the loop works on.
struct DownloadIsolateTask {
  DownloadAddCommand command;
  bool cancelled() const { return command.localChatper.cancelled; }
  QPointer<FileTransfer> current;  // the job's cancellation handle: the running transfer
};

QString downloadUserAgent() {
  const std::string_view agent = build_settings::kCloudDriveUserAgent;
  // A string_view need not end in a null, so its length is passed along.
  return QString::fromUtf8(agent.data(), static_cast<qsizetype>(agent.size()));
}

class DownloadWorker final : public QObject {
 public:
  DownloadWorker(SendPort host, SendPort errors, platform::Disk& disk)
      : host_(std::move(host)), errors_(std::move(errors)), disk_(disk), userAgent_(downloadUserAgent()) {
    inbox_ = new MessagePort([this](WorkerMessage message) { onMessage(std::move(message)); }, this);
    // Transfers run on this thread's own connections, kept open between the files of a chapter.
    connections_ = new HttpConnections(this);
    // Hands the host the port for its commands; until this arrives the host has no way to reach
    // the inbox.
    host_.send(WorkerMessage{inbox_->sendPort()});
  }

 private:
  void onMessage(WorkerMessage message) {
    if (auto* add = std::get_if<DownloadAddCommand>(&message.value)) {
      queue_.push_back(std::make_shared<DownloadIsolateTask>(DownloadIsolateTask{std::move(*add), {}}));
      // Only one loop may run: while it is busy, a new job just waits in the queue and the loop
      // picks it up later.
      if (!busy_) runQueue();
    } else if (auto* cancel = std::get_if<WorkerCancelCommand>(&message.value)) {
      QString id;
      try {
        id = requestIdOf(cancel->localChatper);
      } catch (const std::exception&) {
        // A chapter without a usable id matches no job, so the cancel is dropped.
        return;
      }
      for (const auto& job : queue_) {
        if (requestIdOf(job->command.localChatper) != id) continue;
        // The flag stops a job that is waiting or between files; cancel() below stops the transfer
        // already under way.
        job->command.localChatper.cancelled = true;
        if (job->current) job->current->cancel();
      }
    } else if (std::holds_alternative<WorkerStop>(message.value)) {
      stopping_ = true;
      for (const auto& job : queue_) {
        job->command.localChatper.cancelled = true;
        if (job->current) job->current->cancel();
      }
      // When busy, the loop itself quits the thread after it has drained the queue.
      if (!busy_) QThread::currentThread()->quit();
    }
  }

  void runQueue() { guarded(processWorkerQueue()); }

  // Nothing thrown here may end the client: it goes to the host's error port.
  QCoro::Task<> guarded(QCoro::Task<> task) {
    try {
      co_await std::move(task);
    } catch (const std::exception& error) {
      errors_.send(WorkerMessage{QString::fromUtf8(error.what())});
    } catch (...) {
      errors_.send(WorkerMessage{QStringLiteral("unknown error")});
    }
  }

  QCoro::Task<> processWorkerQueue() {
    busy_ = true;
    while (!queue_.empty()) {
      // The job stays at the front until it is answered, so cancel and stop can still find it
      // while it runs.
      const std::shared_ptr<DownloadIsolateTask> job = queue_.front();
      LocalChatper& chapter = job->command.localChatper;
      HandlerResult answer;
      try {
        const bool accepted = co_await downloadResources(job);
        // A file that was not accepted is still an ordinary result, with the chapter marked
        // failed; the error kinds are for exceptions.
        chapter.status = accepted ? DownloadStatus::done : DownloadStatus::failed;
        // The size becomes the bytes actually completed, replacing the total held before.
        chapter.size = chapter.completedSize;
        answer.kind = HandlerResult::Kind::result;
      } catch (const CancelError&) {
        // The chapter's status is left as it was; only the kind tells the host about the cancel.
        answer.kind = HandlerResult::Kind::cancelError;
      } catch (const ConnectionError& error) {
        chapter.status = DownloadStatus::networkError;
        answer.kind = HandlerResult::Kind::connectionError;
        answer.error = error.detail;
      } catch (const std::exception& error) {
        chapter.status = DownloadStatus::failed;
        answer.kind = HandlerResult::Kind::unknownError;
        answer.error = QString::fromUtf8(error.what());
      }
      // Copied after the status and size are set, so the host gets the updated chapter.
      answer.command = job->command;
      // Once stopping, jobs are drained without answers.
      if (!stopping_) host_.send(WorkerMessage{std::move(answer)});
      queue_.pop_front();
    }
    busy_ = false;
    if (stopping_) QThread::currentThread()->quit();
  }

  // True when every file was accepted, false when one was not.
  QCoro::Task<bool> downloadResources(std::shared_ptr<DownloadIsolateTask> job) {
    LocalChatper& chapter = job->command.localChatper;
    const QList<ObtainingResourcesResponse> files = job->command.files;
    for (qsizetype index = 0; index < files.size(); ++index) {
      if (job->cancelled()) throw CancelError{};
      const ObtainingResourcesResponse& file = files[index];
      const QString name = file.fileName.value_or(QString());
      // Ids and names come from the service: each must stay one segment.
      const QString place =
          FileUtils::joinSegments(chapter.basePath.value_or(QString()),
                                  {chapter.bookId.value_or(QString()), chapter.chapterId.value_or(QString()), name});
      LocalResources row{.chapterId = chapter.chapterId,
                         .bookId = chapter.bookId,
                         .fileName = name,
                         .sort = file.sort,
                         .size = file.size,
                         .mediaType = file.mediaType,
                         .width = file.width,
                         .encType = file.encType,
                         .height = file.height,
                         .createTime = platform::Clock::nowMs()};
      // Lives in this coroutine's frame, which outlasts the awaited withRetry(), so the transfer's
      // callback can hold it by reference.
      HandleProgress progress(host_, chapter);
      const TransferOutcome outcome = co_await withRetry(job, file, place, progress);
      // The first file not accepted ends the chapter; the files after it are not requested.
      if (outcome.kind != TransferOutcome::Kind::accepted) co_return false;
      progress.completed(int(index), std::move(row), outcome.fileSize);
    }
    co_return true;
  }

  // Only failures are retried: an accepted or refused file returns at once and a cancel throws.
  // After the last attempt a connection failure becomes ConnectionError, which the loop reports as
  // networkError, and any other failure becomes a runtime_error, reported as failed.
  QCoro::Task<TransferOutcome> withRetry(std::shared_ptr<DownloadIsolateTask> job, ObtainingResourcesResponse file,
                                         QString place, HandleProgress& progress) {
    TransferOutcome last;
    for (int attempt = 1; attempt <= DownloadIsolateThread::kAttempts; ++attempt) {
      if (job->cancelled()) throw CancelError{};
      progress.beginAttempt();
      auto* transfer = new FileTransfer(
          connections_, file.url.value_or(QString()), place, file.size, userAgent_,
          [&progress](qint64 received, qint64 total) { progress.updateProgress(received, total); }, disk_, this);
      // Set before start(), so a cancel can reach the transfer from its first moment.
      job->current = transfer;
      transfer->start();
      // A transfer may be done as soon as start() returns; waiting then for a signal already sent
      // would never end.
      if (!transfer->isDone()) co_await qCoro(transfer, &FileTransfer::finished);
      // Read before the transfer is released, as the outcome is needed after the loop.
      last = transfer->outcome();
      job->current = nullptr;
      transfer->deleteLater();
      switch (last.kind) {
        case TransferOutcome::Kind::accepted:
        case TransferOutcome::Kind::notAccepted:
          co_return last;
        case TransferOutcome::Kind::cancelled:
          throw CancelError{};
        default:
          break;  // counted; tried again at once
      }
    }
    if (last.kind == TransferOutcome::Kind::connectionFailure) throw ConnectionError{last.detail};
    throw std::runtime_error(last.detail.toStdString());
  }

  SendPort host_;
  SendPort errors_;
  platform::Disk& disk_;
  QString userAgent_;
  MessagePort* inbox_ = nullptr;
  HttpConnections* connections_ = nullptr;
  std::deque<std::shared_ptr<DownloadIsolateTask>> queue_;
  bool busy_ = false;
  bool stopping_ = false;
};

}  // namespace

// The disk is captured by reference and kept by the worker, so it must outlive the worker thread.
WorkerEntryPoint DownloadIsolateThread::downloadWorkerEntrypoint(platform::Disk& disk) {
  return [&disk](SendPort host, SendPort errors) -> std::unique_ptr<QObject> {
    return std::make_unique<DownloadWorker>(std::move(host), std::move(errors), disk);
  };
}
