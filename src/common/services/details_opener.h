#pragma once
// What the book actions of DetailsService ask of the screens: opening a reader, the
// player or the download page, raising the purchase sheet, and moving the chapter
// list's sheet. The pages side installs its opener at start-up; without one the
// actions open nothing.

#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <memory>

class ChapterTitleListControllor;
class SlidingSheetController;
struct PurchaseResourcesObject;

class DetailsOpener {
 public:
  virtual ~DetailsOpener() = default;

  // Pushes `route` with its arguments on the root navigator.
  virtual void openPage(const QString& route, QVariantMap arguments) = 0;
  // Raises the readers' purchase sheet for a chapter that must be bought.
  virtual void openPurchase(PurchaseResourcesObject purchase) = 0;
  // Shows the list at `chapterIndex`, then closes the sheet when it is fully open and opens it otherwise.
  virtual QCoro::Task<> toggleChapterList(SlidingSheetController* sheet, ChapterTitleListControllor* list,
                                          int chapterIndex) = 0;

  // Replaces the opener (none: nothing opens).
  static void install(std::unique_ptr<DetailsOpener> opener);
  static DetailsOpener* current();
};
