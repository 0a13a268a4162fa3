/*
 * Carries site messages both ways: pulled threads are decoded with their messages nested inside,
 * and marks for the threads already pulled are written back. A pull holds threads and each thread
 * holds its message bodies, so decoding, writing and printing all descend through the same three
 * levels. These records can also be written out under the keys they are read from, and a null
 * object decodes to an empty record instead of failing. The mark records are only written, never
 * read.
 */
#include "data/entities/message_entities.h"

#include "data/entities/wire/json_reader.h"
#include "data/entities/wire/json_writer.h"
#include "data/entities/wire/text_form.h"

// An empty object gives a body with every field unset, so callers must allow for a message without
// an id or a jump type.
wire::Decoded<MessageBody> MessageBody::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::EmptyRecord);
  MessageBody body;
  reader.integer("messageId", body.messageId);
  reader.text("title", body.title);
  reader.text("subtitle", body.subtitle);
  reader.text("noticeTime", body.noticeTime);
  reader.integer("jumpType", body.jumpType);
  // The parameters stay one unparsed text, as their content depends on the jump type; whoever
  // carries out the jump has to parse them.
  reader.text("jumpParam", body.jumpParam);
  reader.text("content", body.content);
  reader.text("imageUrl", body.imageUrl);
  reader.integer("messageEventType", body.messageEventType);
  reader.text("fromUserId", body.fromUserId);
  return reader.finish(std::move(body));
}

wire::Decoded<QList<MessageBody>> MessageBody::listFromJson(const wire::Json& list) {
  return wire::decodeList<MessageBody>(list);
}

// Writes the same ten keys that fromJson() reads. A field added to one must be added to the other,
// or it is lost when a message is written and read back.
wire::Json MessageBody::toJson() const {
  return wire::Writer()
      .integer("messageId", messageId)
      .text("title", title)
      .text("subtitle", subtitle)
      .text("noticeTime", noticeTime)
      .integer("jumpType", jumpType)
      .text("jumpParam", jumpParam)
      .text("content", content)
      .text("imageUrl", imageUrl)
      .integer("messageEventType", messageEventType)
      .text("fromUserId", fromUserId)
      .take();
}

// Prints every field but fromUserId, so two messages that differ only in their sender print alike
// although they compare unequal.
QString MessageBody::toString() const {
  return "MessageBody[messageId=" + wire::show(messageId) + ", title=" + wire::show(title) +
         ", subtitle=" + wire::show(subtitle) + ", noticeTime=" + wire::show(noticeTime) +
         ", jumpType=" + wire::show(jumpType) + ", jumpParam=" + wire::show(jumpParam) +
         ", content=" + wire::show(content) + ", imageUrl=" + wire::show(imageUrl) +
         ", messageEventType=" + wire::show(messageEventType) + " ]";
}

// needMark is not read and starts as false, so the code that handles the pull has to set it after
// decoding.
wire::Decoded<MessageSubject> MessageSubject::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::EmptyRecord);
  MessageSubject thread;
  reader.text("subject", thread.subject);
  reader.text("title", thread.title);
  reader.text("subtitle", thread.subtitle);
  reader.text("imageUrl", thread.imageUrl);
  reader.integer("messageType", thread.messageType);
  reader.text("lastNoticeTime", thread.lastNoticeTime);
  reader.integer("lastMessageId", thread.lastMessageId);
  reader.list("messageBodies", thread.messageBodies);
  return reader.finish(std::move(thread));
}

wire::Decoded<QList<MessageSubject>> MessageSubject::listFromJson(const wire::Json& list) {
  return wire::decodeList<MessageSubject>(list);
}

// needMark is not written either. A thread that still has to be reported loses that state when it
// goes through JSON and back, and then compares unequal to the thread it came from.
wire::Json MessageSubject::toJson() const {
  return wire::Writer()
      .text("subject", subject)
      .text("title", title)
      .text("subtitle", subtitle)
      .text("imageUrl", imageUrl)
      .integer("messageType", messageType)
      .text("lastNoticeTime", lastNoticeTime)
      .integer("lastMessageId", lastMessageId)
      .records("messageBodies", messageBodies)
      .take();
}

// The nested messages are printed too, so the length grows with the number of messages in the
// thread.
QString MessageSubject::toString() const {
  return "MessageSubject[subject=" + wire::show(subject) + ", title=" + wire::show(title) +
         ", subtitle=" + wire::show(subtitle) + ", imageUrl=" + wire::show(imageUrl) +
         ", messageType=" + wire::show(messageType) + ", lastNoticeTime=" + wire::show(lastNoticeTime) +
         ", lastMessageId=" + wire::show(lastMessageId) + ", messageBodies=" + wire::show(messageBodies) + ", ]";
}

// An answer without threads gives an empty list, so callers can loop over the result without a
// check.
wire::Decoded<PullMessageResponse> PullMessageResponse::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::EmptyRecord);
  PullMessageResponse pull;
  reader.list("messageSubjects", pull.messageSubjects);
  return reader.finish(std::move(pull));
}

wire::Json PullMessageResponse::toJson() const {
  return wire::Writer().records("messageSubjects", messageSubjects).take();
}

QString PullMessageResponse::toString() const {
  return "PullMessageResponse[messageSubjects=" + wire::show(messageSubjects) + ", ]";
}

// A mark names the last message and the message type, not the thread's subject. For example,
// lastMessageId 120 with messageType 3 reports that type as pulled up to message 120.
wire::Json MarkPull::toJson() const {
  return wire::Writer().integer("lastMessageId", lastMessageId).integer("messageType", messageType).take();
}

// The printed label is "MarkRead", not the name of the type, so a search through printed output
// has to use that word; the request below likewise prints as "MarkReadRequest".
QString MarkPull::toString() const {
  return "MarkRead[lastMessageId=" + wire::show(lastMessageId) + ", messageType=" + wire::show(messageType) + ", ]";
}

// The list itself is optional, so an unset list and an empty one are different states of the
// record.
wire::Json MarkPullRequest::toJson() const { return wire::Writer().records("markPulls", markPulls).take(); }

QString MarkPullRequest::toString() const { return "MarkReadRequest[markPulls=" + wire::show(markPulls) + ", ]"; }
