#pragma once
// The receiving side of a port: messages sent from any thread are queued and
// handed to the handler on the thread this port lives in, in the order sent.
// A worker busy with a long step can also take its cancel and stop messages out
// of the queue without returning to its event loop.

#include "pages/download/isolate/worker_messages.h"

#include <QObject>

#include <functional>
#include <optional>

namespace detail {
struct PortChannel;
}

class MessagePort : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<void(WorkerMessage)>;

  explicit MessagePort(Handler handler, QObject* parent = nullptr);
  ~MessagePort() override;

  SendPort sendPort() const;
  // Nothing more is handed over; later sends are dropped.
  void close();

  // Removes and answers the queued messages for which `wanted` holds, oldest first.
  std::vector<WorkerMessage> take(const std::function<bool(const WorkerMessage&)>& wanted);

  // Hands the queued messages over; the port's own wake-up calls it.
  void drain();

 private:
  std::shared_ptr<detail::PortChannel> channel_;
  Handler handler_;
};
