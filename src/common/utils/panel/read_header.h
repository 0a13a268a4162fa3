#pragma once
// The readers' title bar: a back arrow that closes the route and the current
// chapter's title, over a dark gradient; and its animated form that shows it
// while the panel is visible.

#include "platform/observable.h"

#include <QPointer>
#include <QWidget>

class PanelControl;
class QLabel;
class QToolButton;

namespace platform {
class AnimationController;
}  // namespace platform

class ReadHeader : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 90;

  ReadHeader(platform::Observable<QString>* title, QWidget* parent = nullptr);
  // As wide as what it lies in.
  QSize sizeHint() const override;
  QLabel* titleLabel() const { return title_; }
  QToolButton* backButton() const { return back_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QToolButton* back_;
  QLabel* title_;
  QString text_;
};

// Lies along the top of its parent; slides the header in while the panel shows.
class AnimatedReadHeader : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSlideMs = 500;

  AnimatedReadHeader(PanelControl* panelControl, platform::Observable<QString>* title, QWidget* parent);
  ReadHeader* header() const { return header_; }
  // 1 fully shown, 0 gone.
  double shown() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();

  ReadHeader* header_;
  platform::AnimationController* slide_;
};
