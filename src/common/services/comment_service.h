#pragma once
// The user's likes and boredom marks on comments, which the service does not
// report back: two id sets kept on this device (they belong to the device, not to
// the account), toggled together with the service. Also opens the comment pages
// and fetches the first comments of a subject.

#include "data/entities/comment_entities.h"
#include "platform/route.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

class CommentService {
 public:
  // Evaluation types.
  static inline const QString kLike = QStringLiteral("1");
  static inline const QString kBoredom = QStringLiteral("2");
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

  // Marks the comments the user liked or found boring; never clears a mark.
  void arrange(QList<QvCommentVO>& comments) const;

  // Opens "/comment", also when it is already open; answers when that page closes.
  platform::RouteResult toComments(const QString& subjectId, const QString& title);
  const QStringList& likedIds() const { return liked_; }
  const QStringList& boredIds() const { return bored_; }

 private:
  QStringList liked_;
  QStringList bored_;
};
