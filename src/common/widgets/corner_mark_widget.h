#pragma once
// The small red count badges: on the mine tab of the bottom bar, the mine page
// header and the site message list. A badge places itself in its parent, at its
// left offset and 1 below the parent's top.

#include <QWidget>

namespace platform {
template <typename T>
class Observable;
}

class CornerMarkWidget : public QWidget {
  Q_OBJECT
 public:
  // Counts from 100 on read "99+".
  static QString text(int count);

  CornerMarkWidget(int leftOffset, int count, QWidget* parent);

  int count() const { return count_; }
  void setCount(int count);
  int leftOffset() const { return leftOffset_; }
  void setLeftOffset(int leftOffset);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void place();

  int leftOffset_;
  int count_;
};

// Follows an observable count: shows the badge while the count is 1 or more.
class CornerMarkListenableWidget : public CornerMarkWidget {
  Q_OBJECT
 public:
  CornerMarkListenableWidget(platform::Observable<int>* counter, int leftOffset, QWidget* parent);
};
