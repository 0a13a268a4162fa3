/*
 * Builds the shared chapter list widget for the player and hands the book state and tap callback
 * on by move, under the given parent.
 */
#include "pages/player/chapter_sheet.h"

#include "common/utils/panel/chapter_info_widget.h"
#include "platform/scroll_controller.h"

QWidget* chapterSheet(platform::ScrollController* scroll, SlidingSheetController* sheet,
                      ChapterTitleListControllor* list, std::shared_ptr<BookInfoState> book,
                      std::function<void(int)> onTap, QWidget* parent) {
  return new ChapterInfoWidget(scroll, sheet, list, std::move(book), std::move(onTap), parent);
}
