/*
 * Translates comments, their paging and the per-paragraph counts between JSON and records.
 * Requests are only written and answers only read, and a null in place of an answer object is a
 * failure. Marks are the one part with a table of codes: wireValue() turns an enumerator into the
 * text that the caller puts into the evaluate request.
 */
#include "data/entities/comment_entities.h"

#include "data/entities/wire/json_reader.h"
#include "data/entities/wire/json_writer.h"
#include "data/entities/wire/text_codes.h"

namespace {

// The two tables are the only place that ties the enumerators to their texts. The same text means
// different things in each: "2" is boredom as a type but taking back as an action.
constexpr wire::TextCode<CommentMark> kMarks[] = {{CommentMark::like, "1"}, {CommentMark::boredom, "2"}};
constexpr wire::TextCode<MarkAction> kActions[] = {{MarkAction::set, "1"}, {MarkAction::takeBack, "2"}};

}  // namespace

// The row is looked up by enumerator, so a new mark needs its own row in the table before it is
// passed here.
QString wireValue(CommentMark mark) { return QString::fromLatin1(wire::rowOf(kMarks, mark).text); }

QString wireValue(MarkAction action) { return QString::fromLatin1(wire::rowOf(kActions, action).text); }

// The local marks bored and liked are not read and start as false. A comment that is decoded again
// has therefore lost them until the comment service sets them anew.
wire::Decoded<QvCommentVO> QvCommentVO::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::Fails);
  QvCommentVO comment;
  reader.text("subjectId", comment.subjectId);
  reader.text("userId", comment.userId);
  reader.text("nickname", comment.nickname);
  reader.text("portraitUrl", comment.portraitUrl);
  reader.integer("clickLike", comment.clickLike);
  reader.integer("boredom", comment.boredom);
  reader.skipInteger("sonNum");
  reader.text("content", comment.content);
  reader.integer("commentId", comment.commentId);
  reader.integer("parentCommentId", comment.parentCommentId);
  reader.integer("rootId", comment.rootId);
  reader.skipInteger("dialogId");
  reader.text("createTime", comment.createTime);
  reader.integer("repliesTotal", comment.repliesTotal);
  // Replies are comments themselves, so this list decodes through the same record and a reply can
  // carry replies of its own.
  reader.list("replies", comment.replies);
  reader.object("at", comment.at);
  return reader.finish(std::move(comment));
}

wire::Decoded<QList<QvCommentVO>> QvCommentVO::listFromJson(const wire::Json& list) {
  return wire::decodeList<QvCommentVO>(list);
}

// The comparison covers every field, the local marks and the whole tree of replies included. Two
// copies of one server comment are unequal as soon as only one of them is marked as liked.
bool operator==(const QvCommentVO&, const QvCommentVO&) = default;

// The root id selects the level: 0 asks for the top-level comments, while 57 asks for the thread
// under comment 57. The order of the comments cannot be chosen through this record, as "sort" has
// no field.
wire::Json CommentsRequest::toJson() const {
  return wire::Writer()
      .text("subjectId", subjectId)
      .null("sort")
      .integer("rootId", rootId)
      .integer("commentId", commentId)
      .integer("pageSize", pageSize)
      .integer("pageNum", pageNum)
      .take();
}

wire::Decoded<CommentsResponse> CommentsResponse::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::Fails);
  CommentsResponse page;
  reader.integer("total", page.total);
  reader.list("list", page.list);
  return reader.finish(std::move(page));
}

// The same record serves new comments and replies. A reply sets parentCommentId, and a paragraph
// comment also sets the book and chapter; fields that do not apply stay unset.
wire::Json PostCommentsRequest::toJson() const {
  return wire::Writer()
      .text("content", content)
      .integer("parentCommentId", parentCommentId)
      .text("subjectId", subjectId)
      .text("bookId", bookId)
      .text("chapterId", chapterId)
      .take();
}

wire::Json DelCommentsRequest::toJson() const {
  return wire::Writer().integer("commentId", commentId).text("subjectId", subjectId).text("userId", userId).take();
}

// Type and action are plain texts here and are not checked against the tables, so they are to be
// filled through wireValue(). Taking back a like, for example, gives type "1" and action "2".
wire::Json EvaluateRequest::toJson() const {
  return wire::Writer().integer("commentId", commentId).text("type", type).text("action", action).take();
}

wire::Json TipOffRequest::toJson() const {
  return wire::Writer().integer("commentId", commentId).text("content", content).take();
}

wire::Json CountCommentsSectionRequest::toJson() const {
  return wire::Writer().text("bookId", bookId).text("chapterId", chapterId).take();
}

wire::Decoded<CountCommentsSectionVO> CountCommentsSectionVO::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::Fails);
  CountCommentsSectionVO count;
  reader.text("sign", count.sign);
  // The count is a plain integer with no unset state, so it is required: a missing number fails
  // the decoding instead of passing as 0 comments.
  reader.requiredInteger("num", count.num);
  return reader.finish(std::move(count));
}

wire::Decoded<QList<CountCommentsSectionVO>> CountCommentsSectionVO::listFromJson(const wire::Json& list) {
  return wire::decodeList<CountCommentsSectionVO>(list);
}

wire::Decoded<CountCommentsSectionResponse> CountCommentsSectionResponse::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::Fails);
  CountCommentsSectionResponse counts;
  reader.list("counts", counts.counts);
  return reader.finish(std::move(counts));
}
