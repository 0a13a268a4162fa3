#pragma once
// Site messages and the support chat: the pulled threads with their new
// messages, and the marks sent back for pulled threads.

#include "data/entities/wire/record.h"

struct MessageBody {
  std::optional<qint64> messageId;
  std::optional<QString> title;
  std::optional<QString> subtitle;
  std::optional<QString> noticeTime;
  std::optional<qint64> jumpType;    // 2 a comment list, 3 a comment thread
  std::optional<QString> jumpParam;  // JSON text of the action's parameters
  std::optional<QString> content;
  std::optional<QString> imageUrl;
  std::optional<qint64> messageEventType;  // 3: a book message
  std::optional<QString> fromUserId;

  static wire::Decoded<MessageBody> fromJson(const wire::Json& json);  // null gives an empty record
  static wire::Decoded<QList<MessageBody>> listFromJson(const wire::Json& list);
  wire::Json toJson() const;
  QString toString() const;

  friend bool operator==(const MessageBody&, const MessageBody&) = default;
};

// One thread.
struct MessageSubject {
  std::optional<QString> subject;
  std::optional<QString> title;
  std::optional<QString> subtitle;
  std::optional<QString> imageUrl;
  std::optional<qint64> messageType;
  std::optional<QString> lastNoticeTime;
  std::optional<qint64> lastMessageId;
  // Local: the thread must be reported back with a MarkPull. No key fills it.
  bool needMark = false;
  QList<MessageBody> messageBodies;

  static wire::Decoded<MessageSubject> fromJson(const wire::Json& json);  // null gives an empty record
  static wire::Decoded<QList<MessageSubject>> listFromJson(const wire::Json& list);
  wire::Json toJson() const;
  QString toString() const;

  friend bool operator==(const MessageSubject&, const MessageSubject&) = default;
};

struct PullMessageResponse {
  QList<MessageSubject> messageSubjects;

  static wire::Decoded<PullMessageResponse> fromJson(const wire::Json& json);  // null gives an empty record
  wire::Json toJson() const;                                                   // "messageSubjects"
  QString toString() const;

  friend bool operator==(const PullMessageResponse&, const PullMessageResponse&) = default;
};

// One thread reported as pulled.
struct MarkPull {
  std::optional<qint64> lastMessageId;
  std::optional<qint64> messageType;

  wire::Json toJson() const;  // "lastMessageId", "messageType"
  QString toString() const;
};

struct MarkPullRequest {
  std::optional<QList<MarkPull>> markPulls;

  wire::Json toJson() const;  // "markPulls"
  QString toString() const;
};
