#pragma once
// The selected tab of a row of tabs and how far the pages between tabs have moved.

#include <QObject>

namespace platform {

class TabController : public QObject {
  Q_OBJECT

 public:
  TabController(int length, QObject* parent = nullptr, int initialIndex = 0);
  int length() const { return length_; }
  int index() const { return index_; }
  // The fractional tab position: equals index() at rest, between two tabs while the pages move.
  double animationValue() const { return value_; }

  // A tap on a tab: the pages move there.
  void animateTo(int index);
  // The pages moved by themselves (a swipe): the position follows them, the index settles.
  void followPages(double page, bool settled);

 signals:
  void indexChanged(int index);
  void animationValueChanged(double value);
  void animateRequested(int index);

 private:
  int length_;
  int index_;
  double value_;
  bool changing_ = false;
};

}  // namespace platform
