#pragma once
// The interface thread's host of one background worker: starts the worker
// thread with the handshake (the worker's first message is its own port, within
// 10 s), pairs commands with their answers by request id, cancels jobs and
// closes the worker. The same host starts and closes a worker any number of times.

#include "pages/download/isolate/message_port.h"
#include "pages/download/isolate/worker_messages.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

// The worker's side of a start: it runs on the new thread with the host's main
// port and error port, makes its own port (and sends it as its first message)
// and answers the objects that live on that thread until it ends.
using WorkerEntryPoint = std::function<std::unique_ptr<QObject>(SendPort host, SendPort errors)>;

class IsolateError : public std::runtime_error {
 public:
  explicit IsolateError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromUtf8(what()); }
};

class IsolateMain : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kHandshakeTimeoutMs = 10000;

  IsolateMain(QString name, WorkerEntryPoint entryPoint, QString endWord, QObject* parent = nullptr);
  ~IsolateMain() override;

  const QString& name() const { return name_; }
  // Every ResourceProgress the worker sends, as it came.
  void setProgressHandler(std::function<void(const ResourceProgress&)> handler) { onProgress_ = std::move(handler); }

  // Starts the worker unless one runs; a start while the handshake is open waits for it.
  QCoro::Task<> start();
  // Sends the command and answers its answer. IsolateError when no worker runs
  // or the worker was closed meanwhile.
  QCoro::Task<HandlerResult> commit(AddCommand command);
  // Asks the worker to cancel the chapter's job; ends when that job has answered
  // (at once when it is not pending here).
  QCoro::Task<> cancel(LocalChatper chapter);
  // Stops the worker and fails every pending request.
  void close();

  bool isRunning() const { return thread_ != nullptr; }
  bool hasPending() const { return !pending_.empty(); }
  // Tests: the threads of closed workers that have not ended yet are waited for.
  void waitForEndedWorkers();

 signals:
  void handshakeSettled();
  void answered(QString requestId);

 private:
  struct Pending {
    std::optional<HandlerResult> answer;
    std::optional<QString> failure;
  };
  void onMessage(WorkerMessage message);
  void settleHandshake(std::optional<QString> failure);

  QString name_;
  WorkerEntryPoint entryPoint_;
  QString endWord_;
  std::function<void(const ResourceProgress&)> onProgress_;

  std::map<QString, std::shared_ptr<Pending>> pending_;
  MessagePort* mainPort_ = nullptr;
  MessagePort* errorPort_ = nullptr;
  SendPort workerPort_;
  QThread* thread_ = nullptr;
  bool handshakeOpen_ = false;
  std::optional<QString> handshakeFailure_;
  quint64 generation_ = 0;
  QList<QPointer<QThread>> ending_;
};
