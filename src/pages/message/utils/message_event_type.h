#pragma once
// Dialogue subject keys, and what a notice leads to.

#include "data/modle/local_message_body.h"

#include <QString>

// The key of the dialogue between two users: their ids sorted as texts, joined by "_".
QString dialogueSubject(const QString& userId, const QString& otherUserId);
// The dialogue between `userId` and the support account.
QString dialogueSubject(const QString& userId);
// The first id of the key that is not `userId`; the first id when all are.
QString dialogueToUser(const QString& subject, const QString& userId);

// What a tap on a notice does.
struct NoticeJump {
  enum class Kind { none, reading, comments, commentInfo };
  Kind kind = Kind::none;
  QString bookId;
  std::optional<QString> chapterId;
  QString subjectId;
  QString title;
  QString rootId;

  friend bool operator==(const NoticeJump&, const NoticeJump&) = default;
};

// Whether the notice shows "点击查看 >": a book notice, or a comment list or comment to open.
bool noticeHasAction(const LocalMessageBody& body);
// The notice's jump by its event type, then its jump type; none when its parameters
// are not a JSON object with text values of the keys needed.
NoticeJump noticeJump(const LocalMessageBody& body);
