/*
 * Runs imports one by one on the worker's thread. Add commands enter queue_; runOne takes the
 * front job, lets importOne do it, sends the answer to the host and schedules itself again through
 * the event loop. Because a job blocks that loop, its checkpoints fetch cancel and stop messages
 * from the inbox themselves. The flags busy_ and stopping_ keep a single chain of runs going and
 * decide when the thread quits.
 */
#include "pages/local/import/import_isolate_thread.h"

#include "pages/download/isolate/message_port.h"
#include "pages/local/import/import_file.h"
#include "platform/file_utils.h"

#include <QTimer>

#include <deque>

namespace {

class ImportWorker final : public QObject {
 public:
  ImportWorker(SendPort host, SendPort errors, platform::Disk& disk)
      : host_(std::move(host)), errors_(std::move(errors)), disk_(disk) {
    inbox_ = new MessagePort([this](WorkerMessage message) { onMessage(std::move(message)); }, this);
    host_.send(WorkerMessage{inbox_->sendPort()});
  }

 private:
  void onMessage(WorkerMessage message) {
    if (auto* add = std::get_if<ImportAddCommand>(&message.value)) {
      queue_.push_back(std::move(*add));
      schedule();
    } else {
      control(message);
    }
  }

  // Cancel and stop: handled between jobs and at every checkpoint of a job.
  void control(const WorkerMessage& message) {
    if (const auto* cancel = std::get_if<WorkerCancelCommand>(&message.value)) {
      const LocalChatper& target = cancel->localChatper;
      // The running job is still at the front of queue_, so this loop reaches it too. A cancelled
      // waiting job stays queued: its first checkpoint throws before any file is made, and it is
      // answered with cancelError.
      for (ImportAddCommand& job : queue_) {
        LocalChatper& chapter = job.chapter.localChatper;
        if (chapter.bookId == target.bookId && chapter.chapterId == target.chapterId) chapter.cancelled = true;
      }
    } else if (std::holds_alternative<WorkerStop>(message.value)) {
      stopping_ = true;
      // While busy, the quit is left to runOne, after the current job has unwound.
      if (!busy_) QThread::currentThread()->quit();
    }
  }

  void schedule() {
    // Two adds while idle start one timer: the first sets busy_, the second only joins the queue.
    if (busy_) return;
    busy_ = true;
    QTimer::singleShot(0, this, [this] { runOne(); });
  }

  void runOne() {
    if (queue_.empty() || stopping_) {
      busy_ = false;
      if (stopping_) QThread::currentThread()->quit();
      return;
    }
    try {
      // A reference into the queue: the job must stay there until pop_front, as control marks it
      // and importOne updates it in place.
      ImportAddCommand& job = queue_.front();
      HandlerResult answer = importOne(job);
      if (!stopping_) host_.send(WorkerMessage{std::move(answer)});
    } catch (const std::exception& error) {
      // Nothing thrown in a job may end the client.
      errors_.send(WorkerMessage{QString::fromUtf8(error.what())});
    }
    queue_.pop_front();
    // Back to the event loop between jobs, so that messages are read in between.
    QTimer::singleShot(0, this, [this] { runOne(); });
  }

  void checkpoint(const LocalChatper& chapter) {
    const auto wanted = [](const WorkerMessage& m) {
      return std::holds_alternative<WorkerCancelCommand>(m.value) || std::holds_alternative<WorkerStop>(m.value);
    };
    // Takes only cancel and stop; add commands stay in the inbox until the event loop runs again.
    for (const WorkerMessage& message : inbox_->take(wanted)) control(message);
    if (chapter.cancelled || stopping_) throw ImportCancelled{};
  }

  HandlerResult importOne(ImportAddCommand& job) {
    LocalChatper& chapter = job.chapter.localChatper;
    const QString source = job.chapter.path;
    HandlerResult answer;
    try {
      checkpoint(chapter);
      HandleProgress progress(host_, chapter);
      auto importer = ImportFileFactory::createImportFile(
          source, chapter, progress, [&] { checkpoint(chapter); }, disk_);
      if (!importer) throw FileError(QStringLiteral("no importer for ") + source);
      importer->import();
      chapter.status = DownloadStatus::done;
      answer.kind = HandlerResult::Kind::result;
    } catch (const ImportCancelled&) {
      // ImportCancelled is no std::exception, so it needs its own handler; the chapter's status
      // stays as it was.
      answer.kind = HandlerResult::Kind::cancelError;
    } catch (const std::exception& error) {
      chapter.status = DownloadStatus::failed;
      answer.kind = HandlerResult::Kind::unknownError;
      answer.error = QString::fromUtf8(error.what());
    }
    // The part was made for this import only; its own folder goes with it.
    FileUtils::removeParts({source});
    // Copied last, so that the answer carries the status, size and cover set during the import.
    answer.command = job;
    return answer;
  }

  SendPort host_;
  SendPort errors_;
  platform::Disk& disk_;
  MessagePort* inbox_ = nullptr;
  std::deque<ImportAddCommand> queue_;
  bool busy_ = false;
  bool stopping_ = false;
};

}  // namespace

WorkerEntryPoint ImportIsolateThread::importWorkerEntrypoint(platform::Disk& disk) {
  return [&disk](SendPort host, SendPort errors) -> std::unique_ptr<QObject> {
    return std::make_unique<ImportWorker>(std::move(host), std::move(errors), disk);
  };
}
