#include "pages/download/isolate/isolate_main.h"

#include "platform/clock.h"
#include "platform/logger.h"

#include <QTimer>

#include <QCoro/QCoroSignal>

namespace {

// The worker's thread: the entry point makes the worker's objects here, the
// event loop runs them, and they die here when the loop has ended.
class WorkerThread final : public QThread {
 public:
  WorkerThread(WorkerEntryPoint entry, SendPort host, SendPort errors, QObject* parent)
      : QThread(parent), entry_(std::move(entry)), host_(std::move(host)), errors_(std::move(errors)) {}

 protected:
  void run() override {
    std::unique_ptr<QObject> worker;
    try {
      worker = entry_(host_, errors_);
    } catch (const std::exception& error) {
      errors_.send(WorkerMessage{QString::fromUtf8(error.what())});
      return;
    } catch (...) {
      errors_.send(WorkerMessage{QStringLiteral("unknown error")});
      return;
    }
    exec();
    worker.reset();
  }

 private:
  WorkerEntryPoint entry_;
  SendPort host_;
  SendPort errors_;
};

WorkerMessage messageOf(const AddCommand& command) {
  return std::visit([](const auto& c) { return WorkerMessage{c}; }, command);
}

}  // namespace

IsolateMain::IsolateMain(QString name, WorkerEntryPoint entryPoint, QString endWord, QObject* parent)
    : QObject(parent), name_(std::move(name)), entryPoint_(std::move(entryPoint)), endWord_(std::move(endWord)) {}

IsolateMain::~IsolateMain() {
  close();
  waitForEndedWorkers();
}

QCoro::Task<> IsolateMain::start() {
  const QPointer<IsolateMain> self(this);
  if (thread_) {
    // A second start during the handshake waits for it rather than spawning again.
    while (self && handshakeOpen_) co_await qCoro(this, &IsolateMain::handshakeSettled);
    if (!self || !workerPort_.isValid()) throw IsolateError(name_ + QStringLiteral(" isolate 被关闭"));
    co_return;
  }
  const quint64 generation = ++generation_;
  mainPort_ = new MessagePort([this](WorkerMessage message) { onMessage(std::move(message)); }, this);
  errorPort_ = new MessagePort(
      [this](WorkerMessage message) {
        const QString* text = std::get_if<QString>(&message.value);
        logger().error(name_ + QStringLiteral(" isolate error exit : ") + (text ? *text : QString()) +
                       QStringLiteral("}"));
        close();
      },
      this);
  handshakeOpen_ = true;
  handshakeFailure_.reset();
  thread_ = new WorkerThread(entryPoint_, mainPort_->sendPort(), errorPort_->sendPort(), this);
  thread_->setObjectName(name_);
  connect(thread_, &QThread::finished, thread_, &QObject::deleteLater);
  thread_->start();

  auto* timer = new QTimer(this);
  timer->setSingleShot(true);
  connect(timer, &QTimer::timeout, this, [this, generation] {
    if (handshakeOpen_ && generation == generation_) settleHandshake(QStringLiteral("等待 SendPort 超时"));
  });
  timer->start(platform::Clock::peerTimerMs(kHandshakeTimeoutMs));
  while (self && handshakeOpen_ && generation == generation_) co_await qCoro(this, &IsolateMain::handshakeSettled);
  if (!self) co_return;
  timer->deleteLater();
  if (generation != generation_ || handshakeFailure_ || !workerPort_.isValid()) {
    const QString failure = handshakeFailure_.value_or(name_ + QStringLiteral(" isolate 被关闭"));
    logger().error(QStringLiteral("初始化 Isolate 失败: ") + failure);
    if (generation == generation_) close();
    throw IsolateError(failure);
  }
}

void IsolateMain::settleHandshake(std::optional<QString> failure) {
  if (!handshakeOpen_) return;
  handshakeOpen_ = false;
  handshakeFailure_ = std::move(failure);
  emit handshakeSettled();
}

QCoro::Task<HandlerResult> IsolateMain::commit(AddCommand command) {
  if (!workerPort_.isValid()) throw IsolateError(name_ + QStringLiteral(" isolate 未启动"));
  const QString id = requestIdOf(command);
  auto pending = std::make_shared<Pending>();
  pending_[id] = pending;
  workerPort_.send(messageOf(command));
  const QPointer<IsolateMain> self(this);
  while (self && !pending->answer && !pending->failure) co_await qCoro(this, &IsolateMain::answered);
  if (pending->failure) throw IsolateError(*pending->failure);
  if (!pending->answer) throw IsolateError(name_ + QStringLiteral(" isolate 被关闭"));
  co_return std::move(*pending->answer);
}

QCoro::Task<> IsolateMain::cancel(LocalChatper chapter) {
  if (!thread_ || !workerPort_.isValid()) co_return;
  const QString id = requestIdOf(chapter);
  const auto found = pending_.find(id);
  const std::shared_ptr<Pending> pending = found == pending_.end() ? nullptr : found->second;
  workerPort_.send(WorkerMessage{WorkerCancelCommand{std::move(chapter)}});
  const QPointer<IsolateMain> self(this);
  while (self && pending && !pending->answer && !pending->failure) co_await qCoro(this, &IsolateMain::answered);
}

void IsolateMain::close() {
  if (!thread_) return;
  if (workerPort_.isValid()) {
    workerPort_.stop();
  } else {
    // No port learnt: no job was ever sent, so nothing is left half done.
    thread_->quit();
  }
  for (MessagePort* port : {mainPort_, errorPort_}) {
    port->close();
    port->deleteLater();
  }
  mainPort_ = errorPort_ = nullptr;
  ending_.append(QPointer<QThread>(thread_));
  thread_ = nullptr;
  workerPort_ = SendPort();
  ++generation_;
  settleHandshake(name_ + QStringLiteral(" isolate 被关闭"));

  std::map<QString, std::shared_ptr<Pending>> failed;
  failed.swap(pending_);
  for (auto& [id, pending] : failed) pending->failure = name_ + QStringLiteral(" isolate 被关闭");
  logger().info(name_ + QStringLiteral(" Isolate 关闭"));
  for (const auto& entry : failed) emit answered(entry.first);
}

void IsolateMain::waitForEndedWorkers() {
  for (const QPointer<QThread>& thread : std::as_const(ending_)) {
    if (thread) thread->wait();
  }
  ending_.removeAll(QPointer<QThread>());
}

void IsolateMain::onMessage(WorkerMessage message) {
  if (auto* port = std::get_if<SendPort>(&message.value)) {
    if (!handshakeOpen_) return;  // a second port is no handshake
    workerPort_ = *port;
    logger().info(name_ + QStringLiteral(" Isolate 已启动并就绪。"));
    settleHandshake(std::nullopt);
    return;
  }
  if (auto* progress = std::get_if<ResourceProgress>(&message.value)) {
    if (onProgress_) onProgress_(*progress);
    return;
  }
  auto* result = std::get_if<HandlerResult>(&message.value);
  if (!result) return;
  QString id;
  try {
    id = requestIdOf(result->command);
  } catch (const std::exception&) {
    return;
  }
  switch (result->kind) {
    case HandlerResult::Kind::cancelError:
      logger().info(QStringLiteral("取消:") + id);
      break;
    case HandlerResult::Kind::connectionError:
      logger().info(QStringLiteral("网络异常:") + id);
      break;
    case HandlerResult::Kind::unknownError:
      logger().info(QStringLiteral("未知异常:") + id + QStringLiteral("  ") + result->error);
      break;
    case HandlerResult::Kind::result:
      logger().info(endWord_ + id);
      break;
  }
  const auto found = pending_.find(id);
  if (found == pending_.end()) return;
  found->second->answer = std::move(*result);
  pending_.erase(found);
  emit answered(id);
}
