#pragma once
// A box that runs an action when tapped (pressed and released inside it), and a
// label that shows server text as plain text.

#include <QWidget>

#include <functional>

class QLabel;

class Tappable : public QWidget {
 public:
  explicit Tappable(std::function<void()> onTap, QWidget* parent = nullptr);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> onTap_;
};

// A label of `text` as plain text, styled by the style sheet `style`.
QLabel* plainLabel(const QString& text, const QString& style, QWidget* parent);
