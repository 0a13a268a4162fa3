#pragma once
// The one-to-one chat: the dialogue's lines with time labels, bubbles by side
// with avatars, a mark on lines not (yet) sent, and the input with "发送".

#include "pages/message/controller/dialogue_chat_controller.h"

#include <QWidget>

#include <vector>

class QPlainTextEdit;
class QPushButton;
class UserService;

namespace platform {
class ListSliver;
class ScrollView;
}  // namespace platform

class DialogueChatPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kNearEnd = 60;

  // Takes `controller` and starts it; stops it when closed.
  DialogueChatPage(const UserService& userService, DialogueChatController* controller, QString title, QString imageUrl,
                   QWidget* parent = nullptr);
  ~DialogueChatPage() override;

  // Pushes the chat of `subject` with `toUserId` over the page of `context`.
  static void open(QWidget* context, QString subject, QString toUserId, QString title, QString imageUrl);

  DialogueChatController* controller() const { return controller_; }
  QPlainTextEdit* input() const { return input_; }
  QPushButton* sendButton() const { return send_; }
  platform::ScrollView* scrollView() const { return scroll_; }
  // The view whose children are the lines' entries.
  QWidget* lines() const;
  // The lazy list of the lines: only entries near the viewport exist.
  platform::ListSliver* lineList() const { return list_; }

 private:
  // What an entry shows of its line: an entry whose line still reads so is kept.
  struct LineKey {
    qint64 id = 0;
    qint64 messageId = 0;
    DialogueChatController::LineState state = DialogueChatController::LineState::sent;
    bool timeLabel = false;
    bool mine = false;
    QString content;
    bool operator==(const LineKey&) const = default;
  };
  LineKey keyOf(int row, const std::optional<QString>& me) const;
  QWidget* makeEntry(int row, QWidget* parent);
  void showRows(bool countChanged);
  void onSend();
  void scrollToBottom(bool wasNearEnd);

  const UserService& userService_;
  DialogueChatController* controller_;
  QString imageUrl_;
  QString myPortrait_;
  platform::ScrollView* scroll_;
  platform::ListSliver* list_;
  QPlainTextEdit* input_;
  QPushButton* send_;
  bool firstShown_ = false;
  std::vector<LineKey> shown_;  // of the entries in the list, in order
};
