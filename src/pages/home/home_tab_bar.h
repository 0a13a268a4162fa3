#pragma once
// The home header's tab bar row: the channel tabs over three quarters of the width, and
// the small search pill that slides up into the row and fades in as the header collapses.

#include <QWidget>

class QTabBar;
class QToolButton;

class HomeTabBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int allHeight = 48;
  static constexpr QSize kPillSize{40, 27};
  static constexpr int kPillRight = 25;
  static constexpr double kPillRadius = 20;

  // The pill's top for collapse fraction f (0 expanded: just below the row; 1: 10 from its top).
  static double getTop(double fraction);
  static double pillOpacity(double fraction);

  HomeTabBar(QTabBar* tabBar, QWidget* parent = nullptr);
  void setCollapseFraction(double fraction);
  QToolButton* searchPill() const { return pill_; }

 signals:
  void searchRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();

  QTabBar* tabBar_;
  QToolButton* pill_;
  double fraction_ = 0;
};
