#pragma once
// The screens' side of the book actions: routes on the root navigator, the purchase
// sheet through the readers' bottom pop-up, and the chapter list's sliding sheet.

#include "common/services/details_opener.h"

class PageDetailsOpener final : public DetailsOpener {
 public:
  void openPage(const QString& route, QVariantMap arguments) override;
  void openPurchase(PurchaseResourcesObject purchase) override;
  QCoro::Task<> toggleChapterList(SlidingSheetController* sheet, ChapterTitleListControllor* list,
                                  int chapterIndex) override;
};
