#include "pages/message/controller/dialogue_chat_controller.h"

#include "common/services/message_service.h"
#include "common/services/user_service.h"
#include "common/utils/tools/date_time_formatter.h"
#include "data/repositories/site_message_repository.h"
#include "data/service/database/database_service.h"
#include "pages/message/controller/message_controller.h"
#include "platform/clock.h"
#include "platform/services.h"

#include <QPointer>

#include <QCoro/QCoroAsyncGenerator>

#include <algorithm>
#include <functional>

namespace {

// The service's copy of a line that the client also holds under its local id: the
// first row of each message id stays.
QList<LocalMessageBody> withoutCopies(std::vector<LocalMessageBody> bodies) {
  const auto byId = [](const LocalMessageBody& a, const LocalMessageBody& b) {
    return a.id.value_or(0) < b.id.value_or(0);
  };
  // The table answers in row order already; a sort would still move every row.
  if (!std::is_sorted(bodies.begin(), bodies.end(), byId)) std::stable_sort(bodies.begin(), bodies.end(), byId);
  QList<LocalMessageBody> rows;
  QSet<qint64> seen;
  for (LocalMessageBody& body : bodies) {
    // Only the service's ids name one message; 0 is no id, and local ids are all different.
    if (body.messageId.value_or(0) > 0) {
      if (seen.contains(*body.messageId)) continue;
      seen.insert(*body.messageId);
    }
    rows.push_back(std::move(body));
  }
  return rows;
}

bool sameRows(const QList<LocalMessageBody>& a, const QList<LocalMessageBody>& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (a[i].id != b[i].id || a[i].messageId != b[i].messageId || a[i].content != b[i].content) return false;
  return true;
}

// Whether each line stands at least the time gap after (or before) the line above
// it; false where either time does not read as a date.
QList<bool> apartFromAbove(const QList<LocalMessageBody>& rows) {
  QList<bool> apart;
  apart.reserve(rows.size());
  std::optional<QDateTime> above;
  for (const LocalMessageBody& row : rows) {
    std::optional<QDateTime> at = DateTimeFormatter::parse(row.noticeTime.value_or(QString()));
    const qint64 minutes = at && above ? above->secsTo(*at) / 60 : 0;  // truncated towards zero
    apart.push_back(at && above && std::abs(minutes) >= DialogueChatController::kTimeGapMinutes);
    above = std::move(at);
  }
  return apart;
}

// The stored lines as they would show, or none when they are the lines shown now.
// Runs where the rows are read, the dates of the time labels parsed there too:
// a quiet poll costs the interface thread nothing but the answer. `shown` is a
// shared copy, only read there.
std::function<std::optional<DialogueChatController::Lines>(std::vector<LocalMessageBody>)> changedFrom(
    QList<LocalMessageBody> shown) {
  return
      [shown = std::move(shown)](std::vector<LocalMessageBody> bodies) -> std::optional<DialogueChatController::Lines> {
        QList<LocalMessageBody> rows = withoutCopies(std::move(bodies));
        if (sameRows(rows, shown)) return std::nullopt;
        // Lines that read as before keep the shown copy: the rows read here are
        // freed here, and dropping the shown ones frees next to nothing.
        for (qsizetype i = 0; i < rows.size() && i < shown.size(); ++i)
          if (rows[i] == shown[i]) rows[i] = shown[i];
        QList<bool> apart = apartFromAbove(rows);
        return DialogueChatController::Lines{std::move(rows), std::move(apart)};
      };
}

}  // namespace

DialogueChatController::DialogueChatController(UserService& userService, MessageService& messageService,
                                               QString subject, QString toUserId, Pull pull, QObject* parent)
    : QObject(parent),
      userService_(userService),
      messageService_(messageService),
      subject_(std::move(subject)),
      toUserId_(std::move(toUserId)),
      pull_(std::move(pull)) {
  if (!pull_) pull_ = [&user = userService_, &messages = messageService_] { return pullForChat(user, messages); };
  connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
}

DialogueChatController::~DialogueChatController() = default;

void DialogueChatController::start() {
  closed_ = false;
  QPointer<DialogueChatController> self(this);
  [](QPointer<DialogueChatController> self) -> QCoro::Task<> {
    co_await self->load();
    if (!self || self->closed_) co_return;
    qint64 most = 0;
    for (const LocalMessageBody& row : self->rows_) most = std::max(most, row.id.value_or(0));
    self->initialMaxId_ = most;
    co_await MessageController::markRead(self->messageService_, self->subject_);
  }(self);
  timer_.start(platform::Clock::timerMs(kPollMs));
}

void DialogueChatController::stop() {
  closed_ = true;
  timer_.stop();
}

QCoro::Task<> DialogueChatController::pullForChat(const UserService& user, MessageService& messages) {
  if (!user.isLogin()) co_return;
  const QPointer<MessageService> service(&messages);
  QCoro::AsyncGenerator<int> counts = SiteMessageRepository::pullMessage();
  QCORO_FOREACH(int count, counts) {
    if (service) service->setUnreadNum(count);
  }
}

QCoro::Task<> DialogueChatController::poll() {
  if (closed_) co_return;
  QPointer<DialogueChatController> self(this);
  try {
    co_await pull_();
  } catch (...) {
    // The page shows what is stored.
  }
  if (!self || self->closed_) co_return;
  co_await self->load();
}

QCoro::Task<> DialogueChatController::load() {
  if (loading_) co_return;  // dropped: the next poll catches up
  loading_ = true;
  QPointer<DialogueChatController> self(this);
  std::optional<Lines> changed;
  try {
    changed = co_await SiteMessageRepository::bodiesAs(subject_, changedFrom(rows_));
  } catch (...) {
    if (self) self->loading_ = false;
    co_return;
  }
  if (!self) co_return;
  loading_ = false;
  if (closed_ || !changed) co_return;
  const bool countChanged = changed->rows.size() != rows_.size();
  rows_ = std::move(changed->rows);
  apartFromAbove_ = std::move(changed->apartFromAbove);
  emit rowsChanged(countChanged);
}

std::optional<QString> DialogueChatController::sendable(const QString& typed) const {
  const QString text = typed.trimmed();
  if (text.isEmpty() || !userService_.isLogin() || !userService_.userId()) return std::nullopt;
  return text;
}

qint64 DialogueChatController::nextLocalId() {
  static qint64 last = 0;
  last = std::max(platform::Clock::nowMs(), last + 1);
  return -last;
}

QCoro::Task<bool> DialogueChatController::send(QString typed) {
  const std::optional<QString> text = sendable(typed);
  if (!text) co_return false;
  QPointer<DialogueChatController> self(this);
  const qint64 localId = nextLocalId();
  sending_.insert(localId);
  const QString subject = subject_;
  const QString peer = toUserId_;
  const QString me = userService_.userId().value_or(QString());
  co_await SiteMessageRepository::saveLocalMessage(*text, me, localId, subject);
  if (self && !self->closed_) co_await self->load();
  co_await confirm(self, subject, peer, localId, *text);
  co_return true;
}

QCoro::Task<> DialogueChatController::resend(qint64 localMessageId) {
  if (localMessageId >= 0 || sending_.contains(localMessageId) || !userService_.isLogin()) co_return;
  const auto row = std::find_if(rows_.begin(), rows_.end(),
                                [&](const LocalMessageBody& r) { return r.messageId == localMessageId; });
  if (row == rows_.end()) co_return;
  const QString content = row->content.value_or(QString());
  sending_.insert(localMessageId);
  emit rowsChanged(false);
  co_await confirm(QPointer<DialogueChatController>(this), subject_, toUserId_, localMessageId, content);
}

QCoro::Task<> DialogueChatController::confirm(QPointer<DialogueChatController> self, QString subject, QString toUserId,
                                              qint64 localId, QString content) {
  std::optional<qint64> serverId;
  try {
    serverId = co_await SiteMessageRepository::sendMessage(content, toUserId);
  } catch (...) {
  }
  if (serverId) {
    LocalMessageBody pulled{.messageId = *serverId, .subject = subject};
    const qint64 copies = co_await DatabaseService::count(std::move(pulled));
    if (copies > 0) {
      // A pull brought the service's copy first: that row stands for the line.
      LocalMessageBody local{.messageId = localId, .subject = subject};
      co_await DatabaseService::remove(std::move(local));
    } else {
      co_await SiteMessageRepository::updateLocalMessageId(*serverId, localId, subject);
    }
  }
  if (!self) co_return;
  self->sending_.remove(localId);
  if (self->closed_) co_return;
  if (serverId) {
    // Shown confirmed at once, also when a load running now skips the one below.
    for (LocalMessageBody& row : self->rows_)
      if (row.messageId == localId) row.messageId = *serverId;
  }
  emit self->rowsChanged(false);
  if (serverId) co_await self->load();
}

bool DialogueChatController::isMine(const LocalMessageBody& row) const { return isFrom(row, userService_.userId()); }

bool DialogueChatController::isFrom(const LocalMessageBody& row, const std::optional<QString>& userId) {
  return userId && row.fromUserId && !userId->isEmpty() && *userId == *row.fromUserId;
}

DialogueChatController::LineState DialogueChatController::stateOf(const LocalMessageBody& row) const {
  if (row.messageId.value_or(0) >= 0) return LineState::sent;
  return sending_.contains(*row.messageId) ? LineState::pending : LineState::failed;
}

bool DialogueChatController::shouldShowTime(int index) const {
  if (index < 0 || index >= rows_.size()) return false;
  const LocalMessageBody& row = rows_[index];
  if (initialMaxId_ && row.id.value_or(0) > *initialMaxId_) return false;
  return index == 0 || apartFromAbove_.value(index);
}
