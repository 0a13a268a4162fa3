#pragma once
// The surface of a dialog: one colour, all four corners rounded.

#include <QColor>
#include <QWidget>

class RoundedCard : public QWidget {
 public:
  RoundedCard(QColor color, double radius, const QString& objectName, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor color_;
  double radius_;
};
