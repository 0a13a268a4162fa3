#pragma once
// "/message": one row per message subject with its unread mark, leading to the
// subject's notices or its dialogue chat.

#include "data/modle/local_message_body.h"
#include "data/modle/local_message_subject.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class ApplicationController;
class MessageService;
class QVBoxLayout;
class UserService;

class MessagePage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kImageSize = 60;
  static constexpr int kDividerIndent = 95;

  // The notices page of a subject, made when its row is tapped.
  using NoticePages = std::function<QWidget*(std::vector<LocalMessageBody> bodies, const QString& title)>;

  // `shell` pulls new messages when the page opens; without one the stored list shows.
  MessagePage(const UserService& userService, MessageService& messageService, ApplicationController* shell,
              NoticePages noticePages, QWidget* parent = nullptr);

  const std::vector<LocalMessageSubject>& subjects() const { return subjects_; }
  // The row of subject i, once shown.
  QWidget* rowAt(int i) const;
  // What the row of `subject` does when tapped.
  QCoro::Task<> open(int index);

 signals:
  void subjectsShown();

 private:
  QCoro::Task<> start();
  QCoro::Task<> read();
  void showSubjects();

  const UserService& userService_;
  MessageService& messageService_;
  QPointer<ApplicationController> shell_;
  NoticePages noticePages_;
  std::vector<LocalMessageSubject> subjects_;
  QWidget* rows_;
  QVBoxLayout* rowsLayout_;
  int reads_ = 0;  // reads in progress: nothing shows meanwhile
};
