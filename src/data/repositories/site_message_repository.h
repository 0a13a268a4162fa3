#pragma once
// Site messages and the support chat: pulled from the service into the tables
// message_subject (one row a conversation) and message_body (one row a message,
// known by its message id and subject, so a message pulled twice stays one row).
// Every call first makes the tables show the signed-in account's messages
// (MessageOwner): nobody sees another account's.

#include "data/modle/local_message_body.h"
#include "data/modle/local_message_subject.h"
#include "data/repositories/message_owner.h"
#include "data/service/database/database_service.h"

#include <QString>

#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

class SiteMessageRepository {
 public:
  // The unread count before the pull when it is above 0, then the count after
  // it when that differs; at most two values. A failed pull ends the stream
  // with its failure after the first value.
  static QCoro::AsyncGenerator<int> pullMessage();
  static QCoro::Task<qint64> getUnreadNum();
  // The signed-in account's conversations, in the table's order.
  static QCoro::Task<std::vector<LocalMessageSubject>> subjects();
  // The messages of one of its conversations, in the table's order.
  static QCoro::Task<std::vector<LocalMessageBody>> bodies(QString subject);
  // What `shape` makes of them, worked out where they are read (off the interface thread).
  template <typename T>
  static QCoro::Task<T> bodiesAs(QString subject, std::function<T(std::vector<LocalMessageBody>)> shape) {
    co_await MessageOwner::followSignedIn();
    LocalMessageBody where{.subject = subject};
    co_return co_await DatabaseService::selectListAs(std::move(where), std::move(shape));
  }
  // Stores the conversation by its subject; answers the row as it was before, or none.
  static QCoro::Task<std::optional<LocalMessageSubject>> saveOrUpdateSubject(LocalMessageSubject subject);
  static QCoro::Task<> setReaded(QString subject);

  // The new message's id, or none when the answer has none.
  static QCoro::Task<std::optional<qint64>> sendMessage(QString content, QString toUserId);
  // The user's own message, stored read before it is sent.
  static QCoro::Task<> saveLocalMessage(QString content, QString fromUserId, qint64 messageId, QString subject);
  static QCoro::Task<> updateLocalMessageId(qint64 newId, qint64 oldId, QString subject);
};
