/*
 * Carries out the book actions by passing them on: a route to the root navigator, a purchase to
 * the event bus, a chapter list to its sheet. With no root navigator, opening a page does nothing.
 */
#include "pages/global/page_details_opener.h"

#include <QPointer>

#include "common/extension/sliding_sheet.h"
#include "common/utils/list/chapter_title_list_controllor.h"
#include "common/utils/pop/bottom_pop_event.h"
#include "common/utils/tools/event_bus.h"
#include "platform/navigator.h"

void PageDetailsOpener::openPage(const QString& route, QVariantMap arguments) {
  if (platform::Navigator* navigator = platform::Navigator::root()) navigator->pushNamed(route, std::move(arguments));
}

void PageDetailsOpener::openPurchase(PurchaseResourcesObject purchase) {
  BUS().fire(BottomPopEvent::payLimiting(std::move(purchase)));
}

QCoro::Task<> PageDetailsOpener::toggleChapterList(SlidingSheetController* sheet, ChapterTitleListControllor* list,
                                                   int chapterIndex) {
  // The list moves first, so a sheet that opens already stands at the chapter; this happens even
  // without a sheet.
  if (list) list->jumpTo(chapterIndex);
  if (!sheet) co_return;
  if (sheet->isPanelOpen()) {
    co_await sheet->close();
  } else {
    co_await sheet->open();
  }
}
