#pragma once
// The chapter sheet's content for the player: the shared chapter list sheet, with the
// player's tap action.

#include "data/entities/book_detail.h"

#include <QList>
#include <QString>

#include <functional>

class ChapterTitleListControllor;
class QWidget;
class SlidingSheetController;

namespace platform {
class ScrollController;
}

QWidget* chapterSheet(platform::ScrollController* scroll, SlidingSheetController* sheet,
                      ChapterTitleListControllor* list, QList<ChapterInfo> chapters, QString bookId,
                      std::function<void(int)> onTap, QWidget* parent);
