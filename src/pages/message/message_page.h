#pragma once
// "/message": one row per message subject with its unread mark, leading to the
// subject's notices or its dialogue chat.

#include "data/modle/local_message_subject.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <vector>

class QVBoxLayout;

class MessagePage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kImageSize = 60;
  static constexpr int kDividerIndent = 95;

  explicit MessagePage(QWidget* parent = nullptr);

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

  std::vector<LocalMessageSubject> subjects_;
  QWidget* rows_;
  QVBoxLayout* rowsLayout_;
  int reads_ = 0;  // reads in progress: nothing shows meanwhile
};
