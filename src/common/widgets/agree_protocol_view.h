#pragma once
// The consent dialog of the first launch: a notice on personal data with links
// to the user agreement and the privacy policy, and two buttons, agree or quit.
// Only its own buttons end it; a page opened from a link shows above it, and the
// dialog is there again, still modal, when the user comes back.

#include <QCoro/QCoroTask>

#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

class AgreeProtocolView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCardWidth = 280;
  static constexpr int kButtonHeight = 50;
  static constexpr int kNoticeFontSize = 14;

  // The notice's five runs, in order; the second and fourth are the links.
  static const QStringList& noticeRuns();

  explicit AgreeProtocolView(std::function<void()> agree, QWidget* parent = nullptr);

  QLabel* notice() const { return notice_; }
  QAbstractButton* agreeButton() const { return agree_; }
  QAbstractButton* quitButton() const { return quit_; }

  // Shows the dialog over the window of `context` and completes once it has closed
  // (after "同意并进入", or with its window). "退出" calls `quit`, by default the
  // application's own.
  static QCoro::Task<> dialog(QWidget* context, std::function<void()> agree, std::function<void()> quit = {});

 signals:
  // After the agree callback has been started; the dialog then closes.
  void agreed();
  void quitRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void openLink(const QString& link);

  std::function<void()> onAgree_;
  QLabel* notice_;
  QAbstractButton* agree_;
  QAbstractButton* quit_;
};
