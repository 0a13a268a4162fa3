#pragma once
// Book, chapter, reply and paragraph comments: the comments themselves, the
// requests that list, post, delete, mark and report them, and the per-paragraph
// comment counts of a chapter.

#include "data/entities/qv_user.h"
#include "data/entities/wire/record.h"

struct QvCommentVO {
  std::optional<QString> subjectId;  // a book, a chapter or a paragraph sign
  std::optional<QString> userId;
  std::optional<QString> nickname;
  std::optional<QString> portraitUrl;
  std::optional<qint64> clickLike;
  std::optional<qint64> boredom;
  std::optional<QString> content;
  std::optional<qint64> commentId;
  std::optional<qint64> parentCommentId;
  std::optional<qint64> rootId;
  std::optional<QString> createTime;  // as the server formats it, never parsed
  std::optional<qint64> repliesTotal;
  QList<QvCommentVO> replies;
  QvUser at;  // whom this comment answers; empty when nobody
  // Local marks of this user, set by the comment service. No key fills them.
  bool bored = false;
  bool liked = false;

  static wire::Decoded<QvCommentVO> fromJson(const wire::Json& json);  // fails on null
  static wire::Decoded<QList<QvCommentVO>> listFromJson(const wire::Json& list);

  // Defined where the type is complete: the replies compare their elements.
  friend bool operator==(const QvCommentVO&, const QvCommentVO&);
};

struct CommentsRequest {
  std::optional<QString> subjectId;
  std::optional<qint64> rootId;  // 0 for the top-level comments, else the thread's comment id
  std::optional<qint64> commentId;
  std::optional<qint64> pageSize;
  std::optional<qint64> pageNum;

  // "subjectId", "sort" (always null), "rootId", "commentId", "pageSize", "pageNum"
  wire::Json toJson() const;
};

struct CommentsResponse {
  std::optional<qint64> total;
  QList<QvCommentVO> list;

  static wire::Decoded<CommentsResponse> fromJson(const wire::Json& json);  // fails on null

  friend bool operator==(const CommentsResponse&, const CommentsResponse&) = default;
};

struct PostCommentsRequest {
  std::optional<QString> content;
  std::optional<qint64> parentCommentId;  // empty for a new top-level comment
  std::optional<QString> subjectId;
  std::optional<QString> bookId;     // paragraph comments only
  std::optional<QString> chapterId;  // paragraph comments only

  wire::Json toJson() const;  // "content", "parentCommentId", "subjectId", "bookId", "chapterId"
};

struct DelCommentsRequest {
  std::optional<qint64> commentId;
  std::optional<QString> subjectId;
  std::optional<QString> userId;  // the comment's author

  wire::Json toJson() const;  // "commentId", "subjectId", "userId"
};

// A mark the user puts on a comment, and whether a press sets or takes it back,
// as "portal/evaluate" names them in "type" and "action".
enum class CommentMark { like, boredom };
enum class MarkAction { set, takeBack };
QString wireValue(CommentMark mark);
QString wireValue(MarkAction action);

struct EvaluateRequest {
  std::optional<qint64> commentId;
  std::optional<QString> type;    // wireValue(CommentMark)
  std::optional<QString> action;  // wireValue(MarkAction)

  wire::Json toJson() const;  // "commentId", "type", "action"
};

struct TipOffRequest {
  std::optional<qint64> commentId;
  std::optional<QString> content;  // the reason given

  wire::Json toJson() const;  // "commentId", "content"
};

struct CountCommentsSectionRequest {
  std::optional<QString> bookId;
  std::optional<QString> chapterId;

  wire::Json toJson() const;  // "bookId", "chapterId"
};

// The comment count of one paragraph.
struct CountCommentsSectionVO {
  std::optional<QString> sign;
  qint64 num = 0;  // required

  static wire::Decoded<CountCommentsSectionVO> fromJson(const wire::Json& json);  // fails on null
  static wire::Decoded<QList<CountCommentsSectionVO>> listFromJson(const wire::Json& list);

  friend bool operator==(const CountCommentsSectionVO&, const CountCommentsSectionVO&) = default;
};

struct CountCommentsSectionResponse {
  QList<CountCommentsSectionVO> counts;

  static wire::Decoded<CountCommentsSectionResponse> fromJson(const wire::Json& json);  // fails on null

  friend bool operator==(const CountCommentsSectionResponse&, const CountCommentsSectionResponse&) = default;
};
