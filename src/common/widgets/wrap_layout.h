#pragma once
// Lays its items out in rows, left to right, starting a new row when the next
// item does not fit (chip groups: hot words, filter options). An item wider than
// a row gets the row's width; rows are as tall as their tallest item, and the
// group's height for a width is that of all its rows.

#include <QLayout>
#include <QList>

class WrapLayout : public QLayout {
 public:
  WrapLayout(int spacing, int runSpacing, QWidget* parent = nullptr);
  ~WrapLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(items_.size()); }
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
  void setGeometry(const QRect& rect) override;
  QSize sizeHint() const override { return minimumSize(); }
  QSize minimumSize() const override;
  // Centres each row instead of starting it at the left.
  void setCentred(bool centred) { centred_ = centred; }

 private:
  int arrange(const QRect& rect, bool apply) const;

  QList<QLayoutItem*> items_;
  int spacing_;
  int runSpacing_;
  bool centred_ = false;
};
