#pragma once
// Tells when a horizontal list starts and stops scrolling (the details page's
// tabs): on-start at the first start while idle, on-end at the end that follows.
// Only the list's own scrolling counts, not that of lists nested in it, and no
// scroll notification goes further up.

#include <QWidget>

#include <functional>

namespace platform {
struct ScrollNotification;
}

class ScrollHorizontalListener : public QWidget {
  Q_OBJECT

 public:
  enum class Call { none, start, end };
  // One notification: what to call, with the idle flag (true at first) kept in `idle`.
  static Call onNotification(bool& idle, const platform::ScrollNotification& notification);

  ScrollHorizontalListener(QWidget* child, std::function<void()> onStart, std::function<void()> onEnd,
                           QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* child_;
  std::function<void()> onStart_, onEnd_;
  bool idle_ = true;
};
