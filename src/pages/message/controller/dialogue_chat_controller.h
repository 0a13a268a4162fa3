#pragma once
// One dialogue of the chat page: its stored lines, polled every 5 s while the
// page is open (whatever the unread badges), and the user's lines, stored at once
// with a local id and confirmed by the service. A line whose send failed stays
// failed (also after a restart: its id stays local) until it is sent again.

#include "data/modle/local_message_body.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class MessageService;
class UserService;

class DialogueChatController : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kPollMs = 5000;
  static constexpr qint64 kTimeGapMinutes = 5;

  enum class LineState { sent, pending, failed };
  // The lines as loaded, and for each whether its time stands the gap from the line above.
  struct Lines {
    QList<LocalMessageBody> rows;
    QList<bool> apartFromAbove;
  };
  // Brings new lines into the tables; the default pulls the site messages while signed in.
  using Pull = std::function<QCoro::Task<>()>;

  DialogueChatController(UserService& userService, MessageService& messageService, QString subject, QString toUserId,
                         Pull pull = {}, QObject* parent = nullptr);
  ~DialogueChatController() override;

  const QString& subject() const { return subject_; }
  const QString& toUserId() const { return toUserId_; }
  const QList<LocalMessageBody>& rows() const { return rows_; }
  // The largest row id of the first load (0 for none); none until it has ended.
  std::optional<qint64> initialMaxId() const { return initialMaxId_; }
  bool isLoading() const { return loading_; }
  bool isPolling() const { return timer_.isActive(); }

  // The first load, the subject marked read, and the poll timer.
  void start();
  // The page closed: no more polls, and answers still on their way change nothing here.
  void stop();

  QCoro::Task<> load();
  QCoro::Task<> poll();
  // The text that a send would post: trimmed, and only while someone is signed in.
  std::optional<QString> sendable(const QString& typed) const;
  // Stores the line, shows it, and sends it. False when there was nothing to send.
  QCoro::Task<bool> send(QString typed);
  // Sends a failed line again, in its row.
  QCoro::Task<> resend(qint64 localMessageId);

  bool isMine(const LocalMessageBody& row) const;
  // isMine for the user `userId`, read once for many rows.
  static bool isFrom(const LocalMessageBody& row, const std::optional<QString>& userId);
  LineState stateOf(const LocalMessageBody& row) const;
  bool shouldShowTime(int index) const;

  // Negative, and distinct even for lines made in the same millisecond.
  static qint64 nextLocalId();
  // The site messages pulled for a signed-in user, the badge following.
  static QCoro::Task<> pullForChat(const UserService& user, MessageService& messages);

 signals:
  // The rows shown changed; `countChanged` when lines came or went.
  void rowsChanged(bool countChanged);

 private:
  // Sends the line and stores the service's id for it, also once the chat has
  // closed; only then is `self` left alone.
  static QCoro::Task<> confirm(QPointer<DialogueChatController> self, QString subject, QString toUserId, qint64 localId,
                               QString content);

  UserService& userService_;
  MessageService& messageService_;
  QString subject_;
  QString toUserId_;
  Pull pull_;
  QList<LocalMessageBody> rows_;
  QList<bool> apartFromAbove_;  // of rows_
  std::optional<qint64> initialMaxId_;
  QSet<qint64> sending_;  // local ids on their way
  QTimer timer_;
  bool loading_ = false;
  bool closed_ = false;
};
