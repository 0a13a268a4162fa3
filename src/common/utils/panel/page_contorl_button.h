#pragma once
// The novel panel's slider row: previous chapter, the percent slider, next chapter.

#include <QPointer>
#include <QWidget>

class PanelControl;
class QSlider;
class QToolButton;
class ReadController;

class PageContorlButton : public QWidget {
  Q_OBJECT

 public:
  PageContorlButton(PanelControl* panelControl, ReadController* controller, QWidget* parent = nullptr);

  QSlider* slider() const { return slider_; }
  QToolButton* previousButton() const { return previous_; }
  QToolButton* nextButton() const { return next_; }

 private:
  QPointer<PanelControl> panelControl_;
  QPointer<ReadController> controller_;
  QToolButton* previous_;
  QSlider* slider_;
  QToolButton* next_;
};

// The comment count button: opens the book's comment page.
class CommentNumButton : public QWidget {
  Q_OBJECT

 public:
  CommentNumButton(QString subjectId, QString title, QWidget* parent = nullptr);
  QToolButton* button() const { return button_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void open();

  QString subjectId_;
  QString title_;
  QToolButton* button_;
};
