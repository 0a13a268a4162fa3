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
  // What the title stands on: over text that scrolls beneath it, a dark band that covers
  // it down to the bar's bottom; over a page that stands still, a gradient that fades out
  // downwards.
  enum class Ground { cover, fade };

  ReadHeader(platform::Observable<QString>* title, QWidget* parent = nullptr);
  ~ReadHeader() override;
  // As wide as what it lies in.
  QSize sizeHint() const override;
  QLabel* titleLabel() const { return title_; }
  QToolButton* backButton() const { return back_; }
  Ground ground() const { return ground_; }
  void setGround(Ground ground);
  // Counts itself in `bars` while it is shown: the reader's page leaves its own chapter
  // title out while a bar names the chapter above it.
  void countIn(platform::Observable<int>* bars);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void count(bool shown);

  QToolButton* back_;
  QLabel* title_;
  QString text_;
  Ground ground_ = Ground::cover;
  QPointer<platform::ObservableBase> barsGuard_;
  platform::Observable<int>* bars_ = nullptr;
  bool counted_ = false;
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

 private:
  void place();

  ReadHeader* header_;
  platform::AnimationController* slide_;
};
