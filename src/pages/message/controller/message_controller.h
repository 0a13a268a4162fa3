#pragma once
// The message centre's reads: the stored subjects, and a subject's notices once
// it is marked read (the unread count of the message service follows).

#include "data/modle/local_message_body.h"
#include "data/modle/local_message_subject.h"

#include <QCoro/QCoroTask>

#include <vector>

class MessageService;
class UserService;

class MessageController {
 public:
  // The stored subjects of the signed-in user, in the table's order: none while
  // signed out, and no dialogue of another account.
  static QCoro::Task<std::vector<LocalMessageSubject>> loadData(const UserService& user);
  // Whether `userId` ("" signed out) may see the subject.
  static bool belongsTo(const LocalMessageSubject& subject, const QString& userId);
  // Marks the subject read, makes the new unread total the service's count, and answers its
  // bodies, newest message id first (bodies without an id last).
  static QCoro::Task<std::vector<LocalMessageBody>> readMessage(MessageService& messages, QString subject);
  // Marks the subject read and makes the new unread total the service's count.
  static QCoro::Task<> markRead(MessageService& messages, QString subject);
  // As readMessage orders them.
  static void sortNewestFirst(std::vector<LocalMessageBody>& bodies);
};
