#pragma once
// The state of one details page, apart from its widgets: the book's state from
// the details stream, the shared bar opacity, the comment preview and the
// recommendations, and the page's actions.

#include "common/services/book_info_state.h"
#include "data/entities/class_page.h"
#include "data/entities/comment_entities.h"
#include "platform/observable.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class CommentService;
class DetailsService;
class UserService;

class DetailsController : public QObject {
  Q_OBJECT

 public:
  DetailsController(DetailsService& detailsService, CommentService& commentService, const UserService& userService,
                    QString bookId, QString cover, QObject* parent = nullptr);
  ~DetailsController() override;

  const QString& bookId() const { return bookId_; }
  const QString& cover() const { return cover_; }
  bool isLocal() const { return local_; }
  // The book's one state, held from the first value of the stream on; none before.
  const std::shared_ptr<BookInfoState>& state() const { return state_; }
  platform::Observable<double>& barOpacity() { return barOpacity_; }
  const CommentsResponse& comments() const { return comments_; }

  // Follows the details stream of the book (again, for another book id).
  void start();
  // No value came and none will: no answer, or one that does not read as the book.
  bool failed() const { return failed_; }
  // Asks for the book again after a failure.
  void retry();

  // The six recommendations of the book; an answer for an earlier book is dropped (none).
  QCoro::Task<std::optional<QList<ClassPage>>> recommendations();
  QCoro::Task<> loadComments();
  // Opens "/comment" and reloads the preview once it closes.
  QCoro::Task<> openComments();
  // Marks a preview comment liked or bored; the preview is
  // redrawn once the service has answered.
  QCoro::Task<> evaluate(qint64 commentId, CommentMark type);
  // The comment leaves the preview only when the service confirms its deletion; true then.
  QCoro::Task<bool> removeComment(QvCommentVO comment);
  // The preview comment is the signed-in user's.
  bool isMine(const QvCommentVO& comment) const;

  QCoro::Task<> collection();
  // Pull-up past the end and the read button: the current chapter, else the first.
  void readCurrent(bool isListen = false);
  void readChapter(int index);

  // The arguments a style tag opens "/classify" with.
  static QVariantMap styleArguments(const StyleType& style);
  static QString statusText(const std::optional<QString>& bookStatus);

 signals:
  // A state to show, or the book in it changed.
  void stateChanged();
  void failedChanged();
  void commentsChanged();

 private:
  QCoro::Task<> follow(QString bookId, quint64 generation);
  void setState(std::shared_ptr<BookInfoState> state);
  void setFailed(bool failed);

  DetailsService& detailsService_;
  CommentService& commentService_;
  const UserService& userService_;
  QString bookId_;
  QString cover_;
  bool local_;
  std::shared_ptr<BookInfoState> state_;
  platform::Observable<double> barOpacity_{1.0};
  CommentsResponse comments_;
  quint64 generation_ = 0;
  quint64 commentsGeneration_ = 0;
  bool failed_ = false;
};
