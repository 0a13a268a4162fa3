#include "pages/download/isolate/message_port.h"

#include <QMetaObject>
#include <QPointer>

#include <deque>
#include <mutex>

namespace detail {
// The queue between the threads: the only thing both sides touch, always under its lock.
struct PortChannel {
  std::mutex mutex;
  std::deque<WorkerMessage> queue;
  MessagePort* receiver = nullptr;  // cleared, under the lock, before the receiver dies
  bool wakePosted = false;
  bool closed = false;
};
}  // namespace detail

namespace {
void post(const std::shared_ptr<detail::PortChannel>& channel) {
  // Under the channel's lock: the receiver cannot be destroyed meanwhile.
  if (channel->wakePosted || !channel->receiver) return;
  channel->wakePosted = true;
  QMetaObject::invokeMethod(
      channel->receiver,
      [channel] {
        MessagePort* target = nullptr;
        {
          std::lock_guard lock(channel->mutex);
          channel->wakePosted = false;
          target = channel->receiver;
        }
        if (target) target->drain();
      },
      Qt::QueuedConnection);
}
}  // namespace

bool SendPort::send(WorkerMessage message) const {
  if (!channel_) return false;
  std::lock_guard lock(channel_->mutex);
  if (channel_->closed) return false;
  channel_->queue.push_back(std::move(message));
  post(channel_);
  return true;
}

void SendPort::stop() const {
  if (!channel_) return;
  std::lock_guard lock(channel_->mutex);
  if (channel_->closed) return;
  channel_->queue.clear();
  channel_->queue.push_back(WorkerMessage{WorkerStop{}});
  post(channel_);
}

MessagePort::MessagePort(Handler handler, QObject* parent)
    : QObject(parent), channel_(std::make_shared<detail::PortChannel>()), handler_(std::move(handler)) {
  channel_->receiver = this;
}

MessagePort::~MessagePort() { close(); }

SendPort MessagePort::sendPort() const { return SendPort(channel_); }

void MessagePort::close() {
  std::lock_guard lock(channel_->mutex);
  channel_->closed = true;
  channel_->receiver = nullptr;
  channel_->queue.clear();
}

std::vector<WorkerMessage> MessagePort::take(const std::function<bool(const WorkerMessage&)>& wanted) {
  std::vector<WorkerMessage> out;
  std::lock_guard lock(channel_->mutex);
  for (auto it = channel_->queue.begin(); it != channel_->queue.end();) {
    if (wanted(*it)) {
      out.push_back(std::move(*it));
      it = channel_->queue.erase(it);
    } else {
      ++it;
    }
  }
  return out;
}

void MessagePort::drain() {
  const QPointer<MessagePort> self(this);
  for (;;) {
    std::optional<WorkerMessage> next;
    {
      std::lock_guard lock(channel_->mutex);
      if (channel_->closed || channel_->queue.empty()) return;
      next.emplace(std::move(channel_->queue.front()));
      channel_->queue.pop_front();
    }
    handler_(std::move(*next));
    if (!self) return;
  }
}
