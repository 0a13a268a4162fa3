#pragma once
// The one object a page's builder makes for the page and hands to what the page
// builds: it declares the page's layers, holds the page's bottom sheet and the
// sheets it shows, and takes the page's requests as direct calls (the purchase
// sheet for a chapter, a chapter's comments, the reload of a bought chapter).
// The requests it fires over the bus name it, so only its page's sheet opens them.

#include "common/utils/pop/bottom_pop_event.h"

#include <QObject>

#include <functional>
#include <memory>

class BottomPopUpWidget;
class PopUpCommentsController;
class ReadController;
class SlidingSheetController;

namespace platform {
class ScrollController;
}  // namespace platform

class PageHost : public QObject {
  Q_OBJECT
 public:
  // What the page's bottom sheet shows; a part left empty opens nothing.
  struct Sheets {
    // Made on first need, one per sheet, for its reader.
    std::function<std::unique_ptr<PopUpCommentsController>(ReadController* reader)> commentsController;
    // The purchase sheet for a payLimiting event; it calls `bought` after a successful payment.
    std::function<QWidget*(const BottomPopEvent& event, SlidingSheetController* sheet, std::function<void()> bought,
                           QWidget* parent)>
        purchase;
    // The paragraph comment sheet, whose list attaches to `scroll`.
    std::function<QWidget*(PopUpCommentsController& comments, SlidingSheetController* sheet,
                           platform::ScrollController* scroll, QWidget* parent)>
        comments;
  };
  // Shows the chapter of a purchase again once it is bought.
  using Reload = std::function<void(const PurchaseResourcesObject& bought)>;

  explicit PageHost(Sheets sheets, QObject* parent = nullptr);
  // A reader's reload: the bought chapter is opened again from its start.
  static Reload reopeningIn(ReadController* reader);

  // Becomes `page`'s host, owned by it, and declares its layers.
  void hostPage(QWidget* page);
  QWidget* page() const { return page_; }
  const Sheets& sheets() const { return sheets_; }

  // The page's bottom sheet (a child of the page), laid in its sheet layer.
  void setBottomSheet(BottomPopUpWidget* sheet);
  void setReloadAfterPurchase(Reload reload) { reload_ = std::move(reload); }

  // Opens the purchase sheet of the page for the chapter at `chapterIndex` of `book`.
  void openPurchase(std::shared_ptr<BookInfoState> book, int chapterIndex);
  // Opens the comments of a chapter or of one of its paragraphs (or just the comment input).
  void openComments(BottomPopEventType type, CommentsObject comments);
  // After a purchase: the bought chapter is shown again.
  void reloadChapter(const PurchaseResourcesObject& bought);

 private:
  Sheets sheets_;
  Reload reload_;
  QWidget* page_ = nullptr;
};
