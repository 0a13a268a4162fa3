/*
 * Builds the "_"-joined keys that name a dialogue, reads the other party back out of them, and
 * turns a notice into the jump a tap performs. noticeJump asks noticeHasAction first, then parses
 * the jump parameters, and the event type decides before the jump type. When a required value is
 * absent or of the wrong type, the result is a default NoticeJump, whose kind is none.
 */
#include "pages/message/utils/message_event_type.h"

#include "pages/mine/store_openers.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
constexpr qint64 kBookNotice = 3;
constexpr qint64 kToComments = 2;
constexpr qint64 kToComment = 3;

// The text under `key`, or none when absent or not a text.
std::optional<QString> textField(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (!value.isString()) return std::nullopt;
  return value.toString();
}
}  // namespace

// Both sides of a dialogue get the same key: "9" and "10" give "10_9" whichever comes first.
QString dialogueSubject(const QString& userId, const QString& otherUserId) {
  // Text order, code unit by code unit: "10" comes before "9".
  return userId < otherUserId ? userId + QLatin1Char('_') + otherUserId : otherUserId + QLatin1Char('_') + userId;
}

QString dialogueSubject(const QString& userId) { return dialogueSubject(userId, StoreOpeners::supportAccountId()); }

// For "10_9" and user "9" the answer is "10". The split relies on ids that hold no "_" themselves.
QString dialogueToUser(const QString& subject, const QString& userId) {
  const QStringList parts = subject.split(QLatin1Char('_'));
  for (const QString& part : parts)
    if (part != userId) return part;
  return parts.value(0);
}

bool noticeHasAction(const LocalMessageBody& body) {
  const qint64 jump = body.jumpType.value_or(0);
  return body.messageEventType.value_or(0) == kBookNotice || jump == kToComments || jump == kToComment;
}

NoticeJump noticeJump(const LocalMessageBody& body) {
  if (!noticeHasAction(body) || !body.jumpParam) return {};
  const QJsonDocument document = QJsonDocument::fromJson(body.jumpParam->toUtf8());
  if (!document.isObject()) return {};
  const QJsonObject param = document.object();
  // Tested first, so a book notice opens its book even if its jump type is 2 or 3.
  if (body.messageEventType.value_or(0) == kBookNotice) {
    const std::optional<QString> bookId = textField(param, "bookId");
    if (!bookId) return {};
    return {.kind = NoticeJump::Kind::reading,
            .bookId = *bookId,
            .chapterId = textField(param, "chapterId"),
            .title = textField(param, "title").value_or(QString())};
  }
  const std::optional<QString> subjectId = textField(param, "subjectId");
  if (!subjectId) return {};
  if (body.jumpType.value_or(0) == kToComments) {
    const std::optional<QString> title = textField(param, "title");
    if (!title) return {};
    return {.kind = NoticeJump::Kind::comments, .subjectId = *subjectId, .title = *title};
  }
  // The service sends the root id as a number or a text.
  const QJsonValue root = param.value(QStringLiteral("rootId"));
  if (!root.isString() && !root.isDouble()) return {};
  // The cast to an integer keeps large ids whole: 12345678 stays "12345678", where formatting the
  // double by default would give "1.23457e+07".
  const QString rootId = root.isString() ? root.toString() : QString::number(static_cast<qint64>(root.toDouble()));
  return {.kind = NoticeJump::Kind::commentInfo, .subjectId = *subjectId, .rootId = rootId};
}
