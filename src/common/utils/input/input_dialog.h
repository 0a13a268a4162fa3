#pragma once
// The one input every comment is typed into: a bar at the bottom of the window
// with a growing text field and a send button, over the current page, which
// stays visible. InputDialog::show opens it and answers what was sent.

#include <QCoro/QCoroTask>

#include <QString>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QTextEdit;
class FadeBox;

namespace platform {
class AnimationController;
}  // namespace platform

// The bar and the transparent area above it.
class InputWidget : public QWidget {
  Q_OBJECT
 public:
  static constexpr char kDefaultHint[] = "发表一个友善的评论";

  explicit InputWidget(const std::optional<QString>& hintText, QWidget* parent = nullptr);

  QTextEdit* field() const { return field_; }
  QAbstractButton* sendButton() const { return send_; }
  QWidget* bar() const { return bar_; }

  // The text to send: the field's text without blanks at either end; nothing when that is empty.
  static std::optional<QString> textToSend(const QString& typed);

 signals:
  void sent(const QString& text);
  // A press above the bar.
  void dismissed();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fitField();

  QWidget* bar_;
  QTextEdit* field_;
  QAbstractButton* send_;
};

// The see-through page holding the input: a barely tinted barrier, a 200 ms
// fade in and out, and one answer.
class InputOverlay : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTransitionMs = 200;

  explicit InputOverlay(const std::optional<QString>& hintText, QWidget* parent = nullptr);

  InputWidget* input() const { return input_; }
  double opacity() const;

  // Answers nothing, as leaving the input does.
  void dismiss() { finish(std::nullopt); }

 signals:
  // Once: the text sent, or hasText false when the user left.
  void answered(const QString& text, bool hasText);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void finish(std::optional<QString> text);

  FadeBox* fade_;
  InputWidget* input_;
  platform::AnimationController* transition_;
  bool finished_ = false;
};

class InputDialog {
 public:
  // Opens the input over the window of `context` and answers the sent text,
  // trimmed, or nothing when the user leaves (a press above the bar, Escape,
  // the window closing). A context without a window answers nothing at once.
  static QCoro::Task<std::optional<QString>> show(QWidget* context, std::optional<QString> hintText = std::nullopt);
};
