#pragma once
// A plain-text label that acts on a tap (press and release on it): chips, cards and
// links of the catalogue pages. Its server text is cut with "…" to the box it is given.

#include "common/widgets/elided_label.h"

#include <QMouseEvent>

#include <functional>

class TapLabel : public ElidedLabel {
 public:
  TapLabel(const QString& text, std::function<void()> onTap, QWidget* parent = nullptr)
      : ElidedLabel(text, parent), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (rect().contains(e->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};
