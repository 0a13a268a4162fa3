/*
 * Ties the columns of a message row to optional members, so that BaseModel can read and write the
 * row without code of its own here. An empty member means "not given": it is left out of inserts,
 * updates and queries by example.
 */
#pragma once
// One site message or chat line (table "message_body").

#include "data/modle/base_model.h"

class LocalMessageBody : public BaseModel<LocalMessageBody> {
 public:
  static constexpr char kTableName[] = "message_body";

  std::optional<qint64> id;
  std::optional<qint64> messageId;
  std::optional<QString> title;
  std::optional<QString> subject;  // the thread's id
  std::optional<QString> noticeTime;
  std::optional<qint64> jumpType;
  std::optional<QString> jumpParam;  // JSON text of the action's parameters
  std::optional<QString> content;
  std::optional<QString> imageUrl;
  std::optional<qint64> messageEventType;
  // To mark a message unread, set 0 rather than clearing the field: a model with just status = 0
  // yields the single pair status/0, while an empty status yields nothing.
  std::optional<qint64> status;  // 0 unread, 1 read or sent by the user
  std::optional<QString> fromUserId;

  // Compares the members, id included, so a message without an id differs from its stored copy
  // that has one.
  bool operator==(const LocalMessageBody&) const = default;

  // A member missing from this list would be neither stored nor loaded, and hasColumn() would
  // refuse its name.
  static constexpr auto fields() {
    return std::tuple{column("id", &LocalMessageBody::id),
                      column("message_id", &LocalMessageBody::messageId),
                      column("title", &LocalMessageBody::title),
                      column("subject", &LocalMessageBody::subject),
                      column("notice_time", &LocalMessageBody::noticeTime),
                      column("jump_type", &LocalMessageBody::jumpType),
                      column("jump_param", &LocalMessageBody::jumpParam),
                      column("content", &LocalMessageBody::content),
                      column("image_url", &LocalMessageBody::imageUrl),
                      column("message_event_type", &LocalMessageBody::messageEventType),
                      column("status", &LocalMessageBody::status),
                      column("from_user_id", &LocalMessageBody::fromUserId)};
  }
};
