#pragma once
// The values that cross between the interface thread and a background worker.
// Every message is copied whole when it is sent: each side works on its own copy
// of a chapter, and the answers and progress carry the worker's copy.

#include "data/entities/obtaining_resources.h"
#include "data/modle/local_chatper.h"
#include "data/modle/local_resources.h"

#include <QList>
#include <QString>

#include <memory>
#include <variant>
#include <vector>

namespace detail {
struct PortChannel;
}
struct WorkerMessage;

// The sending side of a port; copies freely, usable from any thread. Sends to a
// closed port are dropped.
class SendPort {
 public:
  SendPort() = default;
  explicit SendPort(std::shared_ptr<detail::PortChannel> channel) : channel_(std::move(channel)) {}

  bool send(WorkerMessage message) const;
  // Asks the receiver to stop: everything still queued is dropped for a stop message.
  void stop() const;
  bool isValid() const { return static_cast<bool>(channel_); }

 private:
  std::shared_ptr<detail::PortChannel> channel_;
};

// bookId + "_" + chapterId; both must be present.
QString requestIdOf(const LocalChatper& chapter);

struct DownloadAddCommand {
  QList<ObtainingResourcesResponse> files;  // in download order
  LocalChatper localChatper;
};

struct ImportLocalChapter {
  LocalChatper localChatper;
  QString path;  // the file to import
};

struct ImportAddCommand {
  QString token;  // platform::rootThreadToken() of the committing thread; carried only
  ImportLocalChapter chapter;
};

struct WorkerCancelCommand {
  LocalChatper localChatper;
};

using AddCommand = std::variant<DownloadAddCommand, ImportAddCommand>;
LocalChatper& chapterOf(AddCommand& command);
const LocalChatper& chapterOf(const AddCommand& command);
QString requestIdOf(const AddCommand& command);

// How a job ended: `HandlerResult` (done or not accepted, see the chapter's
// status), `CancelError`, `ConnectionError`, `UnknownError`.
struct HandlerResult {
  enum class Kind { result, cancelError, connectionError, unknownError };
  Kind kind = Kind::result;
  AddCommand command;
  QString error;  // UnknownError only

  const LocalChatper& chapter() const { return chapterOf(command); }
};

// A step of a running job: the chapter's current copy and the files it finished.
struct ResourceProgress {
  LocalChatper chapter;
  std::vector<LocalResources> rows;
};

// The host asks its worker to end: jobs stop at their next check.
struct WorkerStop {};

struct WorkerMessage {
  std::variant<SendPort, DownloadAddCommand, ImportAddCommand, WorkerCancelCommand, HandlerResult, ResourceProgress,
               WorkerStop, QString>
      value;  // a QString is an uncaught error, on the error port
};
