/*
 * Keeps a local copy of the user's conversations and messages, fed by pulls from the server and by
 * the messages the user sends. A pull stores each conversation's messages first, counts the unread
 * ones, then saves the conversation row with that count and tells the server which conversations
 * it took. Methods that read or change the tables for the screen first await
 * MessageOwner::followSignedIn, so that they work on the rows of the account signed in now. The
 * unread total is summed from the conversation rows, so these counts must agree with the message
 * statuses.
 */
#include "data/repositories/site_message_repository.h"

#include "data/entities/message_entities.h"
#include "data/entities/wire/json_writer.h"
#include "data/modle/local_message_body.h"
#include "data/net/http_util.h"
#include "data/repositories/answer.h"
#include "data/repositories/message_owner.h"
#include "data/repositories/signed_in_user.h"
#include "data/repositories/unawaited_post.h"
#include "data/service/database/database_service.h"
#include "platform/clock.h"

#include <algorithm>

namespace {
const QString kPullMessage = QStringLiteral("portal/pullMessage");
const QString kMarkPull = QStringLiteral("portal/markPull");
const QString kSendMessage = QStringLiteral("portal/sendMessage");

constexpr qint64 kUnread = 0;
constexpr qint64 kRead = 1;

LocalMessageBody bodyRow(const MessageBody& body, const MessageSubject& subject, const std::optional<QString>& me) {
  // The test of me is needed: with nobody known, a message without a sender would otherwise
  // compare equal and be stored as read.
  const bool mine = me && body.fromUserId == me;
  return LocalMessageBody{.messageId = body.messageId,
                          .title = body.title,
                          .subject = subject.subject,
                          .noticeTime = body.noticeTime,
                          .jumpType = body.jumpType,
                          .jumpParam = body.jumpParam,
                          .content = body.content,
                          .imageUrl = body.imageUrl,
                          .messageEventType = body.messageEventType,
                          .status = mine ? kRead : kUnread,
                          .fromUserId = body.fromUserId};
}

// The unread number is the one counted in the local table, passed in by the caller, and not a
// value taken from the service.
LocalMessageSubject subjectRow(const MessageSubject& subject, qint64 unread) {
  return LocalMessageSubject{.subject = subject.subject,
                             .title = subject.title,
                             .subtitle = subject.subtitle,
                             .imageUrl = subject.imageUrl,
                             .lastNoticeTime = subject.lastNoticeTime,
                             .lastMessageId = subject.lastMessageId,
                             .unreadNum = unread,
                             .messageType = subject.messageType};
}

// The service sends a conversation again until told it was taken: tell it when
// the conversation is new and has a last message, or brought something new.
bool needsMark(const MessageSubject& subject, const std::optional<LocalMessageSubject>& before) {
  // A missing id and an id of 0 both count as having no last message.
  const bool hasLast = subject.lastMessageId && *subject.lastMessageId > 0;
  if (!before) return hasLast;
  // With 7 stored as the last id, a pull that brings 7 and no messages needs no mark; one that
  // brings 8, or any message, does.
  return !subject.messageBodies.isEmpty() || (hasLast && subject.lastMessageId != before->lastMessageId);
}

// Stores one pulled conversation with its messages; answers whether it must be marked.
QCoro::Task<bool> storeSubject(const MessageSubject& subject, std::optional<QString> me) {
  // Arguments go in as named values: GCC 12 destroys a temporary passed to an
  // awaited coroutine twice.
  for (const MessageBody& body : subject.messageBodies) {
    // A message is identified by its id together with its subject, so one pulled again updates its
    // row instead of adding another.
    LocalMessageBody where{.messageId = body.messageId, .subject = subject.subject};
    LocalMessageBody row = bodyRow(body, subject, me);
    co_await DatabaseService::saveOrUpdate(std::move(where), std::move(row));
  }
  LocalMessageBody unreadOnes{.subject = subject.subject, .status = kUnread};
  // Counted after the loop, so the messages just stored are included along with older unread ones.
  const qint64 unread = co_await DatabaseService::count(std::move(unreadOnes));
  LocalMessageSubject row = subjectRow(subject, unread);
  // Holds the conversation as it was before this save, or nothing when it is new; needsMark
  // compares the pulled state with it.
  const std::optional<LocalMessageSubject> before = co_await SiteMessageRepository::saveOrUpdateSubject(std::move(row));
  co_return needsMark(subject, before);
}
}  // namespace

// Yields the stored unread total before the network is asked, then the new total if the pull
// changed it. With 3 before and 5 after, the caller gets 3 and 5; with 0 before and after it gets
// nothing. A failing request surfaces only after the stored value was yielded.
QCoro::AsyncGenerator<int> SiteMessageRepository::pullMessage() {
  co_await MessageOwner::followSignedIn();
  const qint64 before = co_await getUnreadNum();
  if (before > 0) co_yield static_cast<int>(before);

  const ResponseInfo info = co_await HttpUtil::instance().get(kPullMessage);
  PullMessageResponse pulled = answer::record<PullMessageResponse>(info, kPullMessage);
  if (pulled.messageSubjects.isEmpty()) co_return;

  const SignedInUser* user = SignedInUser::tryFind();
  const std::optional<QString> me = user ? user->userId() : std::nullopt;
  QList<MarkPull> marks;
  for (MessageSubject& subject : pulled.messageSubjects) {
    // storeSubject takes the conversation by reference across its suspensions; awaiting it here
    // keeps pulled, which owns it, alive until it is done. Marks are collected only after storing,
    // as a marked conversation is not sent again.
    const bool mark = co_await storeSubject(subject, me);
    subject.needMark = mark;
    if (mark) marks << MarkPull{.lastMessageId = subject.lastMessageId, .messageType = subject.messageType};
  }
  // Not awaited: unmarked conversations come again at the next pull and are stored in place.
  if (!marks.isEmpty()) answer::postUnawaited(kMarkPull, MarkPullRequest{.markPulls = marks}.toJson());

  const qint64 after = co_await getUnreadNum();
  // A total that fell to 0 is yielded too, unlike the first value, so a shown count can be
  // cleared.
  if (after != before) co_yield static_cast<int>(after);
}

QCoro::Task<qint64> SiteMessageRepository::getUnreadNum() {
  // Over the account's own conversations only: subjects() leaves out those set aside.
  const std::vector<LocalMessageSubject> shown = co_await subjects();
  qint64 total = 0;
  // A missing or negative count adds 0 and cannot lower the sum of the other conversations.
  for (const LocalMessageSubject& subject : shown) total += std::max<qint64>(0, subject.unreadNum.value_or(0));
  co_return total;
}

QCoro::Task<std::vector<LocalMessageSubject>> SiteMessageRepository::subjects() {
  co_await MessageOwner::followSignedIn();
  LocalMessageSubject every;
  std::vector<LocalMessageSubject> all = co_await DatabaseService::selectList(std::move(every));
  // Rows set aside for another account carry the mark inside their subject, so its presence is
  // enough to leave them out.
  std::erase_if(all, [](const LocalMessageSubject& s) {
    return s.subject.value_or(QString()).contains(QChar(MessageOwner::kMark));
  });
  co_return all;
}

QCoro::Task<std::vector<LocalMessageBody>> SiteMessageRepository::bodies(QString subject) {
  co_await MessageOwner::followSignedIn();
  // Only the subject is set, so it alone selects the rows; rows set aside have a longer subject
  // and do not match.
  LocalMessageBody where{.subject = subject};
  std::vector<LocalMessageBody> rows = co_await DatabaseService::selectList(std::move(where));
  co_return rows;
}

QCoro::Task<std::optional<LocalMessageSubject>> SiteMessageRepository::saveOrUpdateSubject(
    LocalMessageSubject subject) {
  // The subject alone identifies a conversation; its other fields may differ from the stored ones.
  const LocalMessageSubject where{.subject = subject.subject};
  // One job: two pulls at once must not both find nothing and insert the conversation twice.
  return DatabaseService::saveOrUpdateFound(where, std::move(subject));
}

QCoro::Task<> SiteMessageRepository::setReaded(QString subject) {
  co_await MessageOwner::followSignedIn();
  LocalMessageSubject thread{.subject = subject};
  LocalMessageSubject noneUnread{.unreadNum = 0};
  co_await DatabaseService::update(std::move(thread), std::move(noneUnread));
  LocalMessageBody bodies{.subject = subject};
  LocalMessageBody read{.status = kRead};
  // The messages must be marked too: storeSubject recounts unread rows at the next pull, and would
  // bring the old number back if only the conversation's count were cleared.
  co_await DatabaseService::update(std::move(bodies), std::move(read));
}

// Only sends, and answers the integer in the data. The local row is written by saveLocalMessage
// and renumbered by updateLocalMessageId.
QCoro::Task<std::optional<qint64>> SiteMessageRepository::sendMessage(QString content, QString toUserId) {
  const ResponseInfo info = co_await HttpUtil::instance().post(
      kSendMessage, wire::Writer().text("toUserId", toUserId).text("content", content).take());
  co_return answer::integer(info, kSendMessage);
}

QCoro::Task<> SiteMessageRepository::saveLocalMessage(QString content, QString fromUserId, qint64 messageId,
                                                      QString subject) {
  co_await MessageOwner::followSignedIn();
  // Stored as read, so the message does not raise the unread count at the next pull. The
  // conversation row is left as it is.
  LocalMessageBody row{
      .messageId = messageId,
      .subject = subject,
      .noticeTime = platform::Clock::now().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
      .content = content,
      .messageEventType = 0,
      .status = kRead,
      .fromUserId = fromUserId};
  co_await DatabaseService::insert(std::move(row));
}

QCoro::Task<> SiteMessageRepository::updateLocalMessageId(qint64 newId, qint64 oldId, QString subject) {
  co_await MessageOwner::followSignedIn();
  // Both the old id and the subject must match. Once the row carries the new id, a later pull of
  // that message finds it and updates it instead of storing a second copy.
  LocalMessageBody where{.messageId = oldId, .subject = subject};
  LocalMessageBody renamed{.messageId = newId};
  co_await DatabaseService::update(std::move(where), std::move(renamed));
}
