#include "common/services/comment_service.h"

#include "common/routers/app_pages.h"
#include "common/services/storage_service.h"
#include "platform/navigator.h"
#include "platform/services.h"

#include <QVariant>

CommentService::CommentService() = default;

CommentService::~CommentService() = default;

CommentService& CommentService::to() { return platform::Services::find<CommentService>(); }

void CommentService::onInit() {
  liked_ = getStoreLimit(QLatin1String(StorageKeys::kUserCommonClickLike));
  bored_ = getStoreLimit(QLatin1String(StorageKeys::kUserCommonBoredom));
}

QStringList CommentService::getStoreLimit(const QString& key) {
  QStringList ids = StorageService::to().getList(key);
  if (ids.size() > kStoreLimit) ids = ids.mid(0, kStoreKept);
  ids.removeDuplicates();
  return ids;
}

void CommentService::arrange(QList<QvCommentVO>& comments) const {
  for (QvCommentVO& comment : comments) {
    if (!comment.commentId) continue;
    const QString id = QString::number(*comment.commentId);
    if (liked_.contains(id)) comment.liked = true;
    if (bored_.contains(id)) comment.bored = true;
  }
}

platform::RouteResult CommentService::toComments(const QString& subjectId, const QString& title) {
  platform::Navigator* navigator = platform::Navigator::root();
  if (!navigator) return {};
  return navigator->pushNamed(AppRoutes::comment,
                              {{QStringLiteral("subjectId"), subjectId}, {QStringLiteral("title"), title}});
}
