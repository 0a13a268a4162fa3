#pragma once
// A one-line plain-text label that cuts its text with an ellipsis at the width its
// layout gives it. Its text never asks for room: a long server string shortens
// instead of pushing its row, its page or the window wider. text() stays whole.

#include <QLabel>

class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

  // The text as painted at the current width.
  QString shownText() const;

  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
