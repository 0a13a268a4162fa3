/*
 * Reads stored subjects and bodies through SiteMessageRepository and keeps the message service's
 * unread count in step. loadData filters the subjects through belongsTo; readMessage awaits
 * markRead before it loads and sorts the bodies. The functions are static and share no state.
 */
#include "pages/message/controller/message_controller.h"

#include "common/services/message_service.h"
#include "common/services/user_service.h"
#include "data/repositories/site_message_repository.h"

#include <QPointer>

#include <algorithm>

// A missing type counts as 0, a dialogue; other types pass for every non-empty user id. Whole
// parts are compared: "7_12" belongs to users 7 and 12, not to user 1.
bool MessageController::belongsTo(const LocalMessageSubject& subject, const QString& userId) {
  if (userId.isEmpty()) return false;
  if (subject.messageType.value_or(0) != 0) return true;
  // A dialogue's key names both of its users.
  return subject.subject.value_or(QString()).split(QLatin1Char('_')).contains(userId);
}

QCoro::Task<std::vector<LocalMessageSubject>> MessageController::loadData(const UserService& user) {
  std::vector<LocalMessageSubject> subjects = co_await SiteMessageRepository::subjects();
  // Read after the await, so the filter follows whoever is signed in when the rows arrive.
  const QString me = user.isLogin() ? user.userId().value_or(QString()) : QString();
  std::erase_if(subjects, [&](const LocalMessageSubject& s) { return !belongsTo(s, me); });
  co_return subjects;
}

QCoro::Task<> MessageController::markRead(MessageService& messages, QString subject) {
  // The mark outlives the page that set it; the count goes only to a service still there.
  const QPointer<MessageService> service(&messages);
  co_await SiteMessageRepository::setReaded(subject);
  const qint64 unread = co_await SiteMessageRepository::getUnreadNum();
  if (service) service->setUnreadNum(static_cast<int>(unread));
}

void MessageController::sortNewestFirst(std::vector<LocalMessageBody>& bodies) {
  std::stable_sort(bodies.begin(), bodies.end(), [](const LocalMessageBody& a, const LocalMessageBody& b) {
    // Presence is compared first, so a missing id never ranks as 0: ids 5, none, -3, 9 become 9,
    // 5, -3, none.
    if (a.messageId.has_value() != b.messageId.has_value()) return a.messageId.has_value();
    return a.messageId.value_or(0) > b.messageId.value_or(0);
  });
}

QCoro::Task<std::vector<LocalMessageBody>> MessageController::readMessage(MessageService& messages, QString subject) {
  co_await markRead(messages, subject);
  std::vector<LocalMessageBody> bodies = co_await SiteMessageRepository::bodies(subject);
  sortNewestFirst(bodies);
  co_return bodies;
}
