/*
 * Stores the current chapter and the order, then signals; jumpTo signals even for an unchanged
 * chapter.
 */
#include "common/utils/list/chapter_title_list_controllor.h"

void ChapterTitleListControllor::jumpTo(int index) {
  chapterIndex_ = index;
  offset_ = index * kItemExtent;
  emit changed();
}

void ChapterTitleListControllor::setOrderBy(int order) {
  if (order == order_) return;
  order_ = order;
  emit changed();
}
