#pragma once
// A plain-text label that acts on a tap (press and release on it): chips, cards and
// links of the catalogue pages.

#include <QLabel>
#include <QMouseEvent>

#include <functional>

class TapLabel : public QLabel {
 public:
  TapLabel(const QString& text, std::function<void()> onTap, QWidget* parent = nullptr)
      : QLabel(text, parent), onTap_(std::move(onTap)) {
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (rect().contains(e->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};
