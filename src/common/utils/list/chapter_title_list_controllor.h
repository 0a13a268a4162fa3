#pragma once
// Drives a chapter list from outside: which chapter is current (the list scrolls
// to its row and pins it) and in which order the list runs. One per chapter sheet,
// made by the sheet's owner; its values hold whether or not a list follows it.

#include <QObject>

class ChapterTitleListControllor : public QObject {
  Q_OBJECT

 public:
  // Every row of the list is this high.
  static constexpr double kItemExtent = 80;

  explicit ChapterTitleListControllor(QObject* parent = nullptr) : QObject(parent) {}

  int chapterIndex() const { return chapterIndex_; }
  // Where the current chapter's row lies in book order.
  double offset() const { return offset_; }
  // 0: book order, first chapter at the top; 1: reversed.
  int order() const { return order_; }

  // Makes the chapter current and tells the list, which moves to it.
  void jumpTo(int index);
  // Tells the list only when the order changes.
  void setOrderBy(int order);

 signals:
  void changed();

 private:
  int chapterIndex_ = 0;
  double offset_ = 0;
  int order_ = 0;
};
