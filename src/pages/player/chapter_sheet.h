#pragma once
// The chapter sheet's content for the player: the shared chapter list sheet, with the
// player's tap action.

#include <functional>
#include <memory>

class BookInfoState;
class ChapterTitleListControllor;
class QWidget;
class SlidingSheetController;

namespace platform {
class ScrollController;
}

QWidget* chapterSheet(platform::ScrollController* scroll, SlidingSheetController* sheet,
                      ChapterTitleListControllor* list, std::shared_ptr<BookInfoState> book,
                      std::function<void(int)> onTap, QWidget* parent);
