#pragma once
// The user's likes and boredom marks on comments, which the service does not
// report back: two id sets kept on this device for each account (another account,
// or nobody signed in, starts with its own), toggled together with the service.
// Also opens the comment pages and fetches the first comments of a subject.

#include "data/entities/comment_entities.h"
#include "platform/route.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

class CommentService {
 public:
  // A stored set longer than kStoreLimit keeps its kStoreKept earliest ids at the next start.
  static constexpr int kStoreLimit = 100;
  static constexpr int kStoreKept = 80;

  CommentService();
  ~CommentService();

  // The registered service.
  static CommentService& to();

  void onInit();

  // The stored ids under `key` in the order they were added, cut as described above.
  static QStringList getStoreLimit(const QString& key);
  // Where the set under `key` ("user_common_clicklike_key", "user_common_boredom_key") of an account is stored.
  static QString accountKey(const char* key, const QString& userId);

  // Marks the comments the user liked or found boring; never clears a mark.
  void arrange(QList<QvCommentVO>& comments) const;

  // Toggles the comment's mark of `type` at once (counter, flag, stored set), then tells the
  // service. The local change stays when the request fails (which throws). A signed-out user
  // is sent to "/sign_in" and nothing changes. No comment: nothing happens. The comment is
  // not read once the request is on its way.
  QCoro::Task<> evaluate(QvCommentVO* comment, CommentMark type);

  // The first page of a subject's top-level comments (or of one comment, by `commentId`).
  QCoro::Task<CommentsResponse> getCommentsList(QString subjectId, std::optional<qint64> commentId = std::nullopt,
                                                qint64 pageSize = 3);

  // Opens "/comment", also when it is already open; answers when that page closes.
  platform::RouteResult toComments(const QString& subjectId, const QString& title);
  // Opens "/comment_info" for the comment, fetching the comment by `rootId` when none is
  // given (nothing opens when none comes back). Not opened again when it is the current page.
  QCoro::Task<> toDetailPage(QString subjectId, std::optional<QvCommentVO> qvCommentVO = std::nullopt,
                             std::optional<QString> rootId = std::nullopt);

  // The signed-in account's sets; empty while nobody is signed in.
  const QStringList& likedIds() const;
  const QStringList& boredIds() const;

 private:
  // Loads the sets of the account signed in now, when they are not the ones held.
  void follow() const;

  mutable std::optional<QString> account_;  // whose sets are held; none before the first look
  mutable QStringList liked_;
  mutable QStringList bored_;
};
