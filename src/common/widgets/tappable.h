#pragma once
// A box that runs an action when tapped (pressed and released inside it), and a
// label that shows server text as plain text.

#include <QWidget>

#include <functional>

class QColor;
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

// The same in the application's font at `pixelSize` and `color`, without a style
// sheet: a label of its own sheet costs a style made and polished for it, which
// rows built while a list scrolls cannot afford.
QLabel* plainLabel(const QString& text, int pixelSize, const QColor& color, bool bold, QWidget* parent);
