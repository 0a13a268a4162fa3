/*
 * Brings up a purchase or comment sheet over a page when the bus carries a request from that
 * page's host. handle() filters the request, stores it as last_, prepares the comments if needed,
 * and has rebuild() lay out the sheet before it moves. rebuild() derives everything from last_,
 * the widget's height and the keyboard, so it also runs when either of these changes. The options
 * are set anew each time, but the content is made again only when it no longer fits.
 */
#include "common/utils/pop/bottom_pop_up_widget.h"

#include "common/extension/new_pull_refresher_ordinary_controller.h"
#include "common/services/book_info_state.h"
#include "common/utils/list/read_controller.h"
#include "common/utils/panel/read_header.h"
#include "common/utils/pop/page_host.h"
#include "common/utils/tools/system_status_utils.h"
#include "platform/event_bus.h"
#include "platform/logger.h"
#include "platform/page_keys.h"
#include "platform/scroll_controller.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QToolButton>

// --- rules ---------------------------------------------------------------------

BottomPopUpRules::Sheet BottomPopUpRules::sheetFor(std::optional<BottomPopEventType> last, double screenHeight,
                                                   double keyboardInset) {
  if (!last) return {};
  // The height grows with the keyboard: with an inset of 300 the sheet opens 300 higher than
  // without one.
  if (*last == BottomPopEventType::payLimiting) {
    // Not to be dragged or tapped away: the chapter stays locked until bought or left.
    return {Content::purchase, keyboardInset + kPurchaseHeight, false, false, true};
  }
  // The comment sheet depends on the screen's height alone; the keyboard does not change it.
  return {Content::comments, kCommentsShare * screenHeight, true, true, false};
}

// --- the pop-up ------------------------------------------------------------------

namespace {

double keyboardInset() {
  const QInputMethod* keyboard = QGuiApplication::inputMethod();
  // The rectangle counts only while the keyboard is visible.
  return keyboard && keyboard->isVisible() ? keyboard->keyboardRectangle().height() : 0.0;
}

SlidingSheet::Options optionsBeforeAnyEvent() {
  SlidingSheet::Options options;
  options.renderPanelSheet = false;  // the contents draw their own surfaces
  return options;
}

}  // namespace

// A null readController is allowed: the page then has no reader, title or title bars, and takes
// purchase requests only.
BottomPopUpWidget::BottomPopUpWidget(PageHost* host, ReadController* readController)
    : BottomPopUpWidget(host, BottomPopUpReader{readController, readController ? &readController->chapterName : nullptr,
                                                readController ? &readController->titleBars : nullptr}) {}

BottomPopUpWidget::BottomPopUpWidget(PageHost* host, BottomPopUpReader reader)
    : BottomPopUpWidget(host, reader, new SlidingSheetController) {}

BottomPopUpWidget::BottomPopUpWidget(PageHost* host, BottomPopUpReader reader, SlidingSheetController* controller)
    : SlidingSheet(controller, {}, 0, host->page(), optionsBeforeAnyEvent()),
      host_(host),
      reader_(reader),
      controller_(controller) {
  setObjectName(QStringLiteral("BottomPopUpWidget"));
  // The widget takes ownership, whether the controller was made by the constructor above or passed
  // in by the caller.
  controller_->setParent(this);
  // The returned task is dropped; the coroutine runs on by itself after the bus call has returned.
  BUS().on<BottomPopEvent>(this, [this](const BottomPopEvent& event) { handle(event); });
  if (QInputMethod* keyboard = QGuiApplication::inputMethod()) {
    // The purchase sheet's height includes the keyboard, so it has to follow every change of it.
    connect(keyboard, &QInputMethod::keyboardRectangleChanged, this, &BottomPopUpWidget::rebuild);
  }
}

BottomPopUpWidget::~BottomPopUpWidget() {
  if (commentController_) commentController_->dispose();
}

void BottomPopUpWidget::resizeEvent(QResizeEvent* event) {
  SlidingSheet::resizeEvent(event);
  rebuild();  // the comment sheet is a share of the screen's height
}

// The comments controller is made at the first request that needs it and then kept for later ones.
// Without a factory or a reader the answer is null and nothing is stored, so the next request
// tries again.
PopUpCommentsController* BottomPopUpWidget::comments() {
  if (!commentController_) {
    const auto& factory = host_->sheets().commentsController;
    if (factory && reader_.reader) commentController_ = factory(reader_.reader);
  }
  return commentController_.get();
}

// The serial tells a new purchase from the one already built, which the sheet's kind alone cannot
// do.
void BottomPopUpWidget::remember(const BottomPopEvent& event) {
  last_ = event;
  ++lastSerial_;
}

ReadHeader* BottomPopUpWidget::header() const { return qobject_cast<ReadHeader*>(bar()); }

void BottomPopUpWidget::setBarGround(ReadHeader::Ground ground) {
  // Kept as well as applied, because the bar exists only with a purchase sheet; one made later
  // takes its ground from here.
  barGround_ = ground;
  if (ReadHeader* bar = header()) bar->setGround(ground);
}

// The event is taken by value, since the coroutine can go on after the sender's event is gone.
// Each kind is checked for its sheet before remember(), so a request that cannot be served leaves
// the current sheet as it is.
QCoro::Task<> BottomPopUpWidget::handle(BottomPopEvent event) {
  // Another page's request (each names the host of the page that asked), or a comment on a
  // page without a reader.
  if (event.host != host_ || (!reader_.reader && event.type != BottomPopEventType::payLimiting)) co_return;
  // The widget may be destroyed while the sheet moves; self is checked after each wait before a
  // member is used again.
  QPointer<BottomPopUpWidget> self(this);
  const PageHost::Sheets& sheets = host_->sheets();
  if (event.type == BottomPopEventType::payLimiting) {
    if (!event.purchase() || !sheets.purchase) {
      logger().info(QStringLiteral("no purchase sheet for %1").arg(event.toString()));
      co_return;
    }
    remember(event);
    if (reader_.reader) SystemStatusUtils::show();  // a reader hides the bars while it is read
  } else {
    PopUpCommentsController* controller = event.comments() ? comments() : nullptr;
    const bool sheetNeeded = BottomPopUpRules::opensSheet(event.type);
    // A type that opens no sheet needs only the controller, so a missing comments factory does not
    // stop it.
    if (!controller || (sheetNeeded && !sheets.comments)) {
      logger().info(QStringLiteral("no comment sheet for %1").arg(event.toString()));
      co_return;
    }
    remember(event);
    // The controller outlives a single request, so it has to know the new event before the list is
    // reset and loaded again below.
    controller->setBottomPopEvent(event);
    if (!sheetNeeded) {
      // Cleared before the keyboard comes up, so a reply target left from earlier use does not
      // carry over.
      controller->clearReplyTarget();
      controller->popUpKeyboard(this);
      rebuild();
      co_return;
    }
    NewPullRefresherOrdinaryController& list = controller->pullRefresherOrdinaryController();
    list.reset();
    list.onLoadRefresh();
  }
  // Built before it moves, so the sheet slides up with the content of this event.
  rebuild();
  co_await controller_->show();
  if (!self) co_return;
  co_await controller_->open();
  if (!self) co_return;
  rebuild();
}

// May run at any time, even before the first event, when last_ is empty and the default sheet
// applies.
void BottomPopUpWidget::rebuild() {
  const std::optional<BottomPopEventType> type = last_ ? std::optional(last_->type) : std::nullopt;
  const BottomPopUpRules::Sheet sheet = BottomPopUpRules::sheetFor(type, height(), keyboardInset());
  const PageHost::Sheets& sheets = host_->sheets();

  // Starting from the current options keeps what is not set here, such as renderPanelSheet and a
  // bar already made.
  Options options = this->options();
  options.isDraggable = sheet.isDraggable;
  options.backdropTapClosesPanel = sheet.backdropTapClosesPanel;
  // Only a purchase sheet has a bar, so last_ is set and carries a purchase here. Without a title
  // from the reader, the name comes from the book.
  if (sheet.hasBar && !reader_.title) {
    const PurchaseResourcesObject& purchase = *last_->purchase();
    const QList<ChapterInfo>& chapters = purchase.pb->book().chapterInfos;
    const int index = purchase.chapterIndex;
    // An index outside the list gives an empty name: with 3 chapters, 0 to 2 are valid and 3 is
    // not.
    chapterName_.set(index >= 0 && index < chapters.size() ? chapters[index].chapterName.value_or(QString())
                                                           : QString());
  }
  if (!sheet.hasBar) {
    options.bar = nullptr;
  } else if (!options.bar) {
    // The way out while the chapter stays locked: the back arrow, and Escape.
    auto* header = new ReadHeader(reader_.title ? reader_.title : &chapterName_, this);
    // The ground may have been chosen before there was a bar to show it.
    header->setGround(barGround_);
    if (reader_.titleBars) header->countIn(reader_.titleBars);
    platform::PageKeys::backArrow(header->backButton(), platform::PageLayer::sheet);
    options.bar = header;
  }
  setOptions(options);
  setMaxHeight(sheet.openHeight);

  // The content is made again only when its kind changes or a new purchase comes:
  // remade, it would lose what the user has chosen or scrolled.
  const bool stale = sheet.content != builtContent_ ||
                     (sheet.content == BottomPopUpRules::Content::purchase && builtSerial_ != lastSerial_);
  // Purchases with serials 4 and 5 are built separately although their kind is the same. Two
  // comment requests in a row share one widget, and the controller brings it the new event.
  if (!stale) return;
  // Noted before the build, so a rebuild() entered while the content is being made does not make
  // it twice.
  builtContent_ = sheet.content;
  builtSerial_ = lastSerial_;
  switch (sheet.content) {
    case BottomPopUpRules::Content::none:
      setContent({});
      break;
    case BottomPopUpRules::Content::purchase: {
      // A copy, so the sheet is built from one event even if last_ is replaced meanwhile.
      const BottomPopEvent event = *last_;
      QPointer<BottomPopUpWidget> self(this);
      // The builder captures by reference and so has to run before rebuild() returns. The purchase
      // callback may live longer, as it holds its own copy of the purchase and a guarded pointer.
      setContent([&](platform::ScrollController*, QWidget* parent) -> QWidget* {
        if (!sheets.purchase) return nullptr;
        return sheets.purchase(
            event, controller_,
            [self, purchase = *event.purchase()] {
              if (self) self->onBought(purchase);
            },
            parent);
      });
      break;
    }
    case BottomPopUpRules::Content::comments:
      setContent([&](platform::ScrollController* scroll, QWidget* parent) -> QWidget* {
        // A request that only raises the keyboard also gets here and may have no comments factory,
        // so the answer can be null.
        if (!sheets.comments || !commentController_) return nullptr;
        return sheets.comments(*commentController_, controller_, scroll, parent);
      });
      break;
  }
}

// The purchase is the one the sheet was built for, not the one in last_, which a later request may
// have replaced by the time the buying is done.
void BottomPopUpWidget::onBought(const PurchaseResourcesObject& purchase) { host_->reloadChapter(purchase); }
