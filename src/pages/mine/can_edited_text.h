#pragma once
// A one-line text with a pen button that turns it into a field; the tick (or
// Enter) ends the edit and hands the field's text to the submit callback.

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

class CanEditedText : public QWidget {
  Q_OBJECT
 public:
  CanEditedText(const QString& text, std::function<void(QString)> onSubmit, QWidget* parent = nullptr);

  QLabel* label() const { return label_; }
  QLineEdit* field() const { return field_; }
  QToolButton* editButton() const { return edit_; }
  QToolButton* doneButton() const { return done_; }

 private:
  void setEditing(bool editing);
  void submit();

  std::function<void(QString)> onSubmit_;
  bool editing_ = false;
  QLabel* label_;
  QLineEdit* field_;
  QToolButton* edit_;
  QToolButton* done_;
};
