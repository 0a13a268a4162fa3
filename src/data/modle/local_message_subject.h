/*
 * Ties the columns of a thread row to optional members for BaseModel's reading and writing. The
 * thread id in subject is the value that message rows carry in their own subject field.
 */
#pragma once
// One thread of site messages (table "message_subject").

#include "data/modle/base_model.h"

class LocalMessageSubject : public BaseModel<LocalMessageSubject> {
 public:
  static constexpr char kTableName[] = "message_subject";

  std::optional<qint64> id;
  std::optional<QString> subject;  // the thread's id
  std::optional<QString> title;
  std::optional<QString> subtitle;
  std::optional<QString> imageUrl;
  std::optional<QString> lastNoticeTime;
  std::optional<qint64> lastMessageId;
  // Zero is a set value and is written; an empty count is left out, so a partial update keeps the
  // stored number.
  std::optional<qint64> unreadNum;
  std::optional<qint64> messageType;

  // Title comes before subject here, unlike in the members; each pair is matched by column name,
  // so the order affects just the order of toDatabase() and columns().
  static constexpr auto fields() {
    return std::tuple{column("id", &LocalMessageSubject::id),
                      column("title", &LocalMessageSubject::title),
                      column("subject", &LocalMessageSubject::subject),
                      column("subtitle", &LocalMessageSubject::subtitle),
                      column("image_url", &LocalMessageSubject::imageUrl),
                      column("last_notice_time", &LocalMessageSubject::lastNoticeTime),
                      column("last_message_id", &LocalMessageSubject::lastMessageId),
                      column("unread_num", &LocalMessageSubject::unreadNum),
                      column("message_type", &LocalMessageSubject::messageType)};
  }
};
