#pragma once
// Whose site messages and chats the message tables show. The service sends a
// message only until it is marked as pulled, so another account's rows are not
// deleted: when the account changes (or nobody is signed in) they are set aside
// under their owner's mark, and an account's own rows come back when it signs in
// again. Rows stored before accounts were told apart go to the first account seen.

#include <QString>

#include <QCoro/QCoroTask>

class MessageOwner {
 public:
  static constexpr char kOwnerKey[] = "message_owner_key";
  // Between the owner's id and the subject of a row set aside; no subject key holds it.
  static constexpr char16_t kMark = u'\x1f';

  // Makes the tables show the messages of `userId` ("": nobody's). The change is
  // submitted before this first suspends, so every statement that follows sees it.
  static QCoro::Task<> follow(QString userId);
  // follow() for the user signed in now.
  static QCoro::Task<> followSignedIn();
  // The user the tables show ("" for nobody).
  static QString current();
};
