#pragma once
// The book's style chips (the first kMaxStyleTags), wrapped into rows; a tap on one
// hands its style on. Hidden while the book has none. update() keeps the chips it
// has and changes their texts: only chips beyond the new count go.

#include "data/entities/book_detail.h"

#include <QList>
#include <QWidget>

#include <functional>

class TapLabel;
class WrapLayout;

class StyleTagsBlock : public QWidget {
 public:
  StyleTagsBlock(std::function<void(const StyleType&)> open, QWidget* parent);

  using QWidget::update;
  void update(const QList<StyleType>& styles);

 private:
  TapLabel* makeChip(int index);

  std::function<void(const StyleType&)> open_;
  WrapLayout* chips_;
  QList<StyleType> styles_;
  QList<TapLabel*> shown_;
};
