#pragma once
// What the three comment lists share: the paged list of one subject's comments,
// writing (through the comment input, after a sign-in check), posting comments and
// replies into the loaded list, likes, and deleting the user's own comments.

#include "common/extension/new_pull_refresher_ordinary_controller.h"
#include "data/entities/comment_entities.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class CommentService;
class UserService;
class QWidget;

class BaseCommentController : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kPageSize = 10;
  static constexpr qint64 kDeleted = 200;

  // The comment input over `context`: the typed text trimmed, or nothing when the user leaves.
  using Input = std::function<QCoro::Task<std::optional<QString>>(QWidget* context, std::optional<QString> hintText)>;

  BaseCommentController(CommentService& commentService, UserService& userService, Input input,
                        QObject* parent = nullptr);
  ~BaseCommentController() override;

  // Made on first use, loading pages through getListWapper.
  NewPullListController<QvCommentVO>& pullRefresherOrdinaryController();
  NewPullItems<QvCommentVO>& items() { return *pullRefresherOrdinaryController().items(); }

  QString subjectId;
  // What a post without an explicit target answers; none: a new top-level comment.
  std::optional<QvCommentVO> replyTarget;

  CommentService& commentService() const { return commentService_; }
  UserService& userService() const { return userService_; }

  virtual QCoro::Task<CommentsResponse> getList(int page) = 0;
  // getList with the user's like and boredom marks set on the comments.
  QCoro::Task<CommentsResponse> getListWapper(int page);

  // Signed out: opens "/sign_in" and nothing else. Otherwise opens the input and posts
  // the text to `qvCommentVO`, or else to the reply target current when the text comes.
  QCoro::Task<> popUpKeyboard(QWidget* context, std::optional<QString> hintText,
                              std::optional<QvCommentVO> qvCommentVO);
  // Posts a comment (no target) or a reply to `target`, and puts it in the list. A
  // failed post changes nothing.
  virtual QCoro::Task<> postComments(std::optional<QvCommentVO> target, QString content);
  // Asks the service to delete the comment; it leaves the list only when the service
  // answers 200. Answers whether it was deleted.
  QCoro::Task<bool> deleteMy(QvCommentVO comment);
  // Toggles a like ("1") or boredom mark ("2") of a loaded comment, redrawing its row.
  QCoro::Task<> evaluate(qint64 commentId, CommentMark type);

  // The comment is the signed-in user's: both ids are known and equal.
  bool isMine(const QvCommentVO& comment) const;
  // isMine for the user `userId`.
  static bool isBy(const QvCommentVO& comment, const std::optional<QString>& userId);
  // The row of the loaded comment with that id, or -1.
  int rowOf(qint64 commentId);

  void dispose();
  bool disposed() const { return disposed_; }

 protected:
  virtual QCoro::Task<QvCommentVO> send(PostCommentsRequest request);
  static PostCommentsRequest requestFor(const QString& subjectId, const std::optional<QvCommentVO>& target,
                                        const QString& content);
  // A new top-level comment goes to the end of the loaded list.
  void placeTopLevel(const QvCommentVO& posted);
  // A reply goes to the front of its target's reply lines and raises its total.
  void placeReply(const QvCommentVO& target, const QvCommentVO& posted);

  Input input_;

 private:
  CommentService& commentService_;
  UserService& userService_;
  NewPullListController<QvCommentVO>* list_ = nullptr;
  bool disposed_ = false;
};
