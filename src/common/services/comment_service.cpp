/*
 * Keeps the marks of the current account, applies them to comments and opens the comment pages.
 * Each use of the two sets first calls follow, which reloads them when the account differs from
 * the one held, so no sign-in or sign-out signal is needed. arrange copies the marks onto a list
 * of comments; evaluate toggles one mark on the comment, in the set and in storage before it sends
 * the request. toDetailPage fetches a missing comment through getCommentsList before it navigates.
 */
#include "common/services/comment_service.h"

#include "common/routers/app_pages.h"
#include "common/services/storage_service.h"
#include "common/services/user_service.h"
#include "common/utils/tools/counts.h"
#include "data/repositories/comment_repository.h"
#include "platform/navigator.h"
#include "platform/services.h"

#include <QVariant>

namespace {

// One kind of mark: its counter and flag on the comment, and where its set is stored.
struct Mark {
  // Pointers to members let evaluate run one toggle for both kinds of mark, with only the chosen
  // fields and key differing.
  std::optional<qint64> QvCommentVO::*counter;
  bool QvCommentVO::*flag;
  const char* key;
};

}  // namespace

CommentService::CommentService() = default;

CommentService::~CommentService() = default;

CommentService& CommentService::to() { return platform::Services::find<CommentService>(); }

void CommentService::onInit() { follow(); }

// Account "7" and the key "user_common_boredom_key" give "user_common_boredom_key_7", so accounts
// on one device do not share a set.
QString CommentService::accountKey(const char* key, const QString& userId) {
  return QLatin1String(key) + QLatin1Char('_') + userId;
}

void CommentService::follow() const {
  const UserService* user = platform::Services::tryFind<UserService>();
  // Without both a sign-in and an id there is no account whose marks these could be.
  const QString account = user && user->isLogin() ? user->userId().value_or(QString()) : QString();
  // account_ starts without a value, which differs even from the empty text used for nobody signed
  // in, so the first call goes on to set it. After follow it has a value, and evaluate relies on
  // that when it dereferences account_.
  if (account_ == account) return;
  account_ = account;
  liked_ = account.isEmpty() ? QStringList() : getStoreLimit(accountKey(StorageKeys::kUserCommonClickLike, account));
  bored_ = account.isEmpty() ? QStringList() : getStoreLimit(accountKey(StorageKeys::kUserCommonBoredom, account));
}

const QStringList& CommentService::likedIds() const {
  follow();
  return liked_;
}

const QStringList& CommentService::boredIds() const {
  follow();
  return bored_;
}

QStringList CommentService::getStoreLimit(const QString& key) {
  QStringList ids = StorageService::to().getList(key);
  // 100 ids stay whole, 101 are cut to the first 80. Duplicates go after the cut, so fewer than 80
  // may remain. Nothing is written back here: the stored list shrinks when evaluate next saves the
  // set.
  if (ids.size() > kStoreLimit) ids = ids.mid(0, kStoreKept);
  ids.removeDuplicates();
  return ids;
}

void CommentService::arrange(QList<QvCommentVO>& comments) const {
  follow();
  for (QvCommentVO& comment : comments) {
    if (!comment.commentId) continue;
    const QString id = QString::number(*comment.commentId);
    if (liked_.contains(id)) comment.liked = true;
    if (bored_.contains(id)) comment.bored = true;
  }
}

QCoro::Task<> CommentService::evaluate(QvCommentVO* comment, CommentMark type) {
  if (!comment) co_return;
  if (UserService::to().ifNeedLoginJump()) co_return;
  follow();
  if (account_->isEmpty()) co_return;  // signed in without an id: nowhere to keep the mark
  const bool like = type == CommentMark::like;
  const Mark mark = like ? Mark{&QvCommentVO::clickLike, &QvCommentVO::liked, StorageKeys::kUserCommonClickLike}
                         : Mark{&QvCommentVO::boredom, &QvCommentVO::bored, StorageKeys::kUserCommonBoredom};
  QStringList& ids = like ? liked_ : bored_;
  const QString id = QString::number(comment->commentId.value_or(0));
  // The held set decides the direction, not the comment's own flag. With id 7 in the set,
  // Counts::add gets -1 and the flag is cleared; otherwise it gets 1 and the flag is set. A
  // missing counter starts from 0.
  const bool takeBack = ids.contains(id);
  std::optional<qint64>& counter = comment->*mark.counter;
  counter = Counts::add(counter.value_or(0), takeBack ? -1 : 1);
  comment->*mark.flag = !takeBack;
  if (takeBack) {
    ids.removeOne(id);
  } else {
    ids.append(id);
  }
  StorageService::to().setList(accountKey(mark.key, *account_), ids);
  // The comment may be gone by the time the answer comes: nothing of it is read after this.
  const MarkAction action = takeBack ? MarkAction::takeBack : MarkAction::set;
  EvaluateRequest request{.commentId = comment->commentId, .type = wireValue(type), .action = wireValue(action)};
  co_await CommentRepository::evaluate(std::move(request));
}

QCoro::Task<CommentsResponse> CommentService::getCommentsList(QString subjectId, std::optional<qint64> commentId,
                                                              qint64 pageSize) {
  CommentsRequest request{
      .subjectId = subjectId, .rootId = 0, .commentId = commentId, .pageSize = pageSize, .pageNum = 1};
  CommentsResponse page = co_await CommentRepository::comments(std::move(request));
  co_return page;
}

platform::RouteResult CommentService::toComments(const QString& subjectId, const QString& title) {
  platform::Navigator* navigator = platform::Navigator::root();
  if (!navigator) return {};
  return navigator->pushNamed(AppRoutes::comment,
                              {{QStringLiteral("subjectId"), subjectId}, {QStringLiteral("title"), title}});
}

QCoro::Task<> CommentService::toDetailPage(QString subjectId, std::optional<QvCommentVO> qvCommentVO,
                                           std::optional<QString> rootId) {
  if (!qvCommentVO) {
    // A rootId of "42" asks for comment 42. No rootId, or text that is not a number, leaves the
    // comment id out, and the first comment that comes back for the subject is used.
    bool isNumber = false;
    const qint64 root = rootId ? rootId->toLongLong(&isNumber) : 0;
    const std::optional<qint64> commentId = isNumber ? std::optional<qint64>(root) : std::nullopt;
    CommentsResponse page = co_await getCommentsList(subjectId, commentId, 1);
    if (page.list.isEmpty()) co_return;
    qvCommentVO = std::move(page.list.first());
  }
  // Looked up after the fetch, because the user may have moved to another page during the wait;
  // the check below must see the page that is current now.
  platform::Navigator* navigator = platform::Navigator::root();
  if (!navigator) co_return;
  const platform::Route* current = navigator->current();
  if (current && current->name() == AppRoutes::commentInfo) co_return;
  navigator->pushNamed(AppRoutes::commentInfo,
                       {{QStringLiteral("subjectId"), subjectId},
                        {QStringLiteral("rootQvCommentVO"), QVariant::fromValue(*qvCommentVO)}});
}
