#include "pages/details/details_controller.h"

#include "common/routers/app_pages.h"
#include "common/services/comment_service.h"
#include "common/services/details_service.h"
#include "common/services/user_service.h"
#include "common/utils/tools/tips.h"
#include "data/entities/book_status.h"
#include "data/entities/book_type.h"
#include "data/net/request_owner.h"
#include "data/repositories/comment_repository.h"
#include "data/repositories/recomment_repository.h"
#include "pages/comment/controller/base_comment_controller.h"
#include "pages/details/details_bottom_rules.h"
#include "pages/details/details_style.h"

#include <QPointer>
#include <algorithm>

DetailsController::DetailsController(DetailsService& detailsService, CommentService& commentService,
                                     const UserService& userService, QString bookId, QString cover, QObject* parent)
    : QObject(parent),
      detailsService_(detailsService),
      commentService_(commentService),
      userService_(userService),
      bookId_(std::move(bookId)),
      cover_(std::move(cover)),
      local_(isLocalBook(bookId_)) {}

DetailsController::~DetailsController() = default;

void DetailsController::start() {
  const quint64 generation = ++generation_;
  QCoro::connect(follow(bookId_, generation), this, [] {});
}

QCoro::Task<> DetailsController::follow(QString bookId, quint64 generation) {
  QPointer<DetailsController> self(this);
  try {
    auto stream = detailsService_.initData(bookId);
    auto it = co_await stream.begin();
    while (self && generation == generation_ && it != stream.end()) {
      setState(*it);
      co_await ++it;
    }
  } catch (...) {
    // A failed load: as a stream that ends without a value.
  }
  // No value (a missing imported book, a failed load without a stored answer, an answer
  // that is no book): the page shows its error face under the header.
  if (self && generation == generation_ && !state_) setFailed(true);
}

void DetailsController::retry() {
  if (!failed_) return;
  setFailed(false);
  start();
}

void DetailsController::setFailed(bool failed) {
  if (failed_ == failed) return;
  failed_ = failed;
  emit failedChanged();
}

void DetailsController::setState(std::shared_ptr<BookInfoState> state) {
  // Later answers fill the same state: the page hears of them through its book.
  if (!state || state == state_) return;
  if (state_) disconnect(state_.get(), &BookInfoState::bookChanged, this, &DetailsController::stateChanged);
  state_ = std::move(state);
  connect(state_.get(), &BookInfoState::bookChanged, this, &DetailsController::stateChanged);
  emit stateChanged();
}

QCoro::Task<std::optional<QList<ClassPage>>> DetailsController::recommendations() {
  if (!state_) co_return std::nullopt;
  const BookDetailResponse book = state_->book();
  if (!book.bookId) co_return std::nullopt;
  const QString asked = *book.bookId;
  QPointer<DetailsController> self(this);
  try {
    // Requests are made on lines of their own: GCC 12 destroys braced temporaries of a co_await twice.
    RecommendByBookidRequest request{
        .pageSize = details_style::kRecommendations, .pageNum = 1, .bookId = book.bookId, .bookType = book.bookType};
    QCoro::Task<ClassPageResponse> asking =
        RequestOwner::start(this, [&request] { return RecommentRepository::recommendByBookId(std::move(request)); });
    const ClassPageResponse page = co_await std::move(asking);
    if (!self || asked != bookId_) co_return std::nullopt;
    // Six were asked for; an answer with more (hostile, or of a server that ignores the
    // page size) would build a card for each at once.
    co_return page.list.mid(0, details_style::kRecommendations);
  } catch (...) {
    co_return std::nullopt;
  }
}

QCoro::Task<> DetailsController::loadComments() {
  if (local_) co_return;
  const quint64 generation = ++commentsGeneration_;
  QPointer<DetailsController> self(this);
  CommentsResponse answer;
  try {
    QCoro::Task<CommentsResponse> listing =
        RequestOwner::start(this, [this] { return commentService_.getCommentsList(bookId_); });
    answer = co_await std::move(listing);
  } catch (...) {
    co_return;  // the preview keeps a total of 0 and no rows
  }
  if (!self || generation != commentsGeneration_) co_return;
  comments_ = answer;
  // The preview shows the first three, which is all it asked for: more would be rows made at once.
  comments_.list = comments_.list.mid(0, details_style::kCommentPreview);
  emit commentsChanged();
}

QCoro::Task<> DetailsController::openComments() {
  QPointer<DetailsController> self(this);
  const QString bookId = bookId_;
  const std::optional<BookDetailResponse> book = co_await detailsService_.getBookPriorityCache(bookId);
  if (!book || !self) co_return;
  co_await commentService_.toComments(bookId, book->title.value_or(QString()));
  if (!self) co_return;
  co_await loadComments();
}

QCoro::Task<> DetailsController::evaluate(qint64 commentId, CommentMark type) {
  auto it = std::find_if(comments_.list.begin(), comments_.list.end(),
                         [&](const QvCommentVO& c) { return c.commentId == commentId; });
  if (it == comments_.list.end()) co_return;
  QPointer<DetailsController> self(this);
  // The service changes the comment before its request leaves and reads it no more, so a
  // reload of the preview meanwhile is harmless.
  QCoro::Task<> call = commentService_.evaluate(&*it, type);
  try {
    co_await std::move(call);
  } catch (...) {
  }
  if (self) emit commentsChanged();
}

QCoro::Task<bool> DetailsController::removeComment(QvCommentVO comment) {
  QPointer<DetailsController> self(this);
  qint64 code = 0;
  try {
    DelCommentsRequest request{
        .commentId = comment.commentId, .subjectId = comment.subjectId, .userId = comment.userId};
    code = co_await CommentRepository::delComments(std::move(request));
  } catch (...) {
    co_return false;  // the error service has shown its tip; the preview stays
  }
  if (code != BaseCommentController::kDeleted) co_return false;
  if (!self) co_return true;
  comments_.list.removeIf([&](const QvCommentVO& c) { return c.commentId == comment.commentId; });
  emit commentsChanged();
  co_return true;
}

bool DetailsController::isMine(const QvCommentVO& comment) const {
  return BaseCommentController::isBy(comment, userService_.userId());
}

QCoro::Task<> DetailsController::collection() { co_await detailsService_.collection(bookId_); }

void DetailsController::readCurrent(bool isListen) {
  if (!state_) return;
  const auto index = DetailsBottomRules::readIndex(int(state_->book().chapterInfos.size()), state_->chapterIndex());
  if (!index) return;
  detailsService_.jumpToReading(state_->book(), ReadingJump{.chapterIndex = *index, .isListen = isListen});
}

void DetailsController::readChapter(int index) {
  if (!state_) return;
  detailsService_.jumpToReading(state_->book(), ReadingJump{.chapterIndex = index});
}

QVariantMap DetailsController::styleArguments(const StyleType& style) {
  return {{QStringLiteral("styleNo"), style.styleNo ? QString::number(*style.styleNo) : QString()},
          {QStringLiteral("styleName"), style.styleName.value_or(QString())}};
}

QString DetailsController::statusText(const std::optional<QString>& bookStatus) {
  const std::optional<BookStatus> status = bookStatusOf(bookStatus);
  return status ? label(*status) : QString();
}
