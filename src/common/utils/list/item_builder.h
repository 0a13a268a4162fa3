#pragma once
// One entry of an entry list: it makes its view when the list shows it.

class QWidget;

class ItemBuilder {
 public:
  virtual ~ItemBuilder() = default;

  // The entry's view as a child of `parent`; `screenWidth` is 0 when the caller
  // does not know it.
  virtual QWidget* builder(QWidget* parent, int index, double screenWidth) = 0;
};
