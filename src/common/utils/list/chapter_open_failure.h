#pragma once
// The face a reader shows over the page it stays on when a chapter the user
// asked for (picked in the chapter list, the next or previous one) could not be
// opened: the network-error words and "点击重试", which asks for that chapter
// again. A chapter that arrives, or a press elsewhere, takes it away.

#include <QPointer>
#include <QWidget>

class ReadController;

class ChapterOpenFailure : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 180;
  static constexpr int kHeight = 110;
  static constexpr int kRadius = 10;

  // Placed in the page's panel layer; shown by the controller's openFailed.
  ChapterOpenFailure(ReadController* controller, QWidget* page);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void showFor(int chapterIndex);
  void dismiss();
  void pressed(QWidget* target);
  void place();

  QPointer<ReadController> controller_;
  int failed_ = -1;
};
