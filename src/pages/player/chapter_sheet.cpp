#include "pages/player/chapter_sheet.h"

QWidget* chapterSheet(platform::ScrollController* scroll, SlidingSheetController* sheet,
                      ChapterTitleListControllor* list, QList<ChapterInfo> chapters, QString bookId,
                      std::function<void(int)> onTap, QWidget* parent) {
  Q_UNUSED(scroll)
  Q_UNUSED(sheet)
  Q_UNUSED(list)
  Q_UNUSED(chapters)
  Q_UNUSED(bookId)
  Q_UNUSED(onTap)
  Q_UNUSED(parent)
  return nullptr;
}
