#pragma once
// The readers' bottom pop-up. Laid over a reader page in its sheet layer, it
// answers the bus's bottom pop-up events that name its page's host: the purchase
// sheet for a locked chapter, under a bar with the back arrow and the chapter's
// title, the paragraph comment sheet for the comment events, or just the comment
// input for a new paragraph comment. The player page lays one over itself for
// its purchases.
//
// The sheets and the comment controller are the host's, given by the page's
// builder; a part the host lacks opens nothing.

#include "common/extension/sliding_sheet.h"
#include "common/utils/panel/read_header.h"
#include "common/utils/pop/bottom_pop_event.h"
#include "common/utils/pop/pop_up_comments_controller.h"
#include "platform/observable.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class NewPullRefresherOrdinaryController;
class PageHost;
class ReadController;

namespace platform {
class ScrollController;
}  // namespace platform

// How the sheet is built for the last event, apart from any widget.
struct BottomPopUpRules {
  static constexpr double kPurchaseHeight = 430;
  static constexpr double kCommentsShare = 0.7;  // of the screen's height

  enum class Content { none, purchase, comments };
  struct Sheet {
    Content content = Content::none;
    double openHeight = 0;
    bool isDraggable = true;
    bool backdropTapClosesPanel = true;
    bool hasBar = false;

    friend bool operator==(const Sheet&, const Sheet&) = default;
  };
  static Sheet sheetFor(std::optional<BottomPopEventType> last, double screenHeight, double keyboardInset);
  // A new paragraph comment opens only the comment input.
  static bool opensSheet(BottomPopEventType type) { return type != BottomPopEventType::sectionComment; }
};

// What of its page a pop-up shows besides the host's sheets.
struct BottomPopUpReader {
  // The reader, for the comment controller; none on the player page, which opens purchases only.
  ReadController* reader = nullptr;
  // The title of the purchase sheet's bar; none: the name of the request's chapter.
  platform::Observable<QString>* title = nullptr;
  // Counts the bar while it shows (the reader's titleBars); none: uncounted.
  platform::Observable<int>* titleBars = nullptr;
};

class BottomPopUpWidget : public SlidingSheet {
  Q_OBJECT
 public:
  // Fills the host's page; listens to the bus from here on. A reader's pop-up: its current
  // chapter titles the bar.
  BottomPopUpWidget(PageHost* host, ReadController* readController);
  BottomPopUpWidget(PageHost* host, BottomPopUpReader reader);
  ~BottomPopUpWidget() override;

  SlidingSheetController* sheetController() const { return controller_; }
  const std::optional<BottomPopEvent>& lastEvent() const { return last_; }
  // Null until the first comment event.
  PopUpCommentsController* commentController() const { return commentController_.get(); }
  // The purchase sheet's bar while a purchase is shown; else null.
  ReadHeader* header() const;
  // What the bar's title stands on, as over the reader's page now.
  void setBarGround(ReadHeader::Ground ground);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  BottomPopUpWidget(PageHost* host, BottomPopUpReader reader, SlidingSheetController* controller);
  QCoro::Task<> handle(BottomPopEvent event);
  void remember(const BottomPopEvent& event);
  PopUpCommentsController* comments();
  void rebuild();
  void onBought(const PurchaseResourcesObject& purchase);

  PageHost* host_;
  BottomPopUpReader reader_;
  SlidingSheetController* controller_;
  ReadHeader::Ground barGround_ = ReadHeader::Ground::cover;
  // The bar's title when the host gives none.
  platform::Observable<QString> chapterName_;
  std::unique_ptr<PopUpCommentsController> commentController_;
  std::optional<BottomPopEvent> last_;
  quint64 lastSerial_ = 0;  // raised by every event remembered
  // What the content was built for: its kind and, for a purchase, its event.
  BottomPopUpRules::Content builtContent_ = BottomPopUpRules::Content::none;
  quint64 builtSerial_ = 0;
};
