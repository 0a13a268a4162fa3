#include "common/utils/pop/bottom_pop_up_widget.h"

#include "common/extension/new_pull_refresher_ordinary_controller.h"
#include "common/utils/tools/event_bus.h"
#include "common/utils/tools/system_status_utils.h"
#include "common/values/logger.h"

#include <QGuiApplication>
#include <QInputMethod>

// --- factories ---------------------------------------------------------------

struct BottomPopUpSheets::Registry {
  CommentsControllerFactory commentsController;
  PurchaseSheetFactory purchaseSheet;
  CommentsSheetFactory commentsSheet;
  ReadHeaderFactory readHeader;
  ChapterReloader chapterReloader;
};

BottomPopUpSheets::Registry& BottomPopUpSheets::registry() {
  static Registry r;
  return r;
}

void BottomPopUpSheets::setCommentsController(CommentsControllerFactory factory) {
  registry().commentsController = std::move(factory);
}
const BottomPopUpSheets::PurchaseSheetFactory& BottomPopUpSheets::purchaseSheet() { return registry().purchaseSheet; }

void BottomPopUpSheets::setPurchaseSheet(PurchaseSheetFactory factory) {
  registry().purchaseSheet = std::move(factory);
}
void BottomPopUpSheets::setCommentsSheet(CommentsSheetFactory factory) {
  registry().commentsSheet = std::move(factory);
}
void BottomPopUpSheets::setReadHeader(ReadHeaderFactory factory) { registry().readHeader = std::move(factory); }
void BottomPopUpSheets::setChapterReloader(ChapterReloader reloader) {
  registry().chapterReloader = std::move(reloader);
}
void BottomPopUpSheets::clear() { registry() = {}; }

// --- rules ---------------------------------------------------------------------

BottomPopUpRules::Sheet BottomPopUpRules::sheetFor(std::optional<BottomPopEventType> last, double screenHeight,
                                                   double keyboardInset) {
  if (!last) return {};
  if (*last == BottomPopEventType::payLimiting) {
    // Not to be dragged or tapped away: the chapter stays locked until bought or left.
    return {Content::purchase, keyboardInset + kPurchaseHeight, false, false, true};
  }
  return {Content::comments, kCommentsShare * screenHeight, true, true, false};
}

// --- the pop-up ------------------------------------------------------------------

namespace {

double keyboardInset() {
  const QInputMethod* keyboard = QGuiApplication::inputMethod();
  return keyboard && keyboard->isVisible() ? keyboard->keyboardRectangle().height() : 0.0;
}

SlidingSheet::Options optionsBeforeAnyEvent() {
  SlidingSheet::Options options;
  options.renderPanelSheet = false;  // the contents draw their own surfaces
  return options;
}

}  // namespace

BottomPopUpWidget::BottomPopUpWidget(ReadController* readController, QWidget* parent)
    : BottomPopUpWidget(readController, parent, new SlidingSheetController) {}

BottomPopUpWidget::BottomPopUpWidget(ReadController* readController, QWidget* parent,
                                     SlidingSheetController* controller)
    : SlidingSheet(controller, {}, 0, parent, optionsBeforeAnyEvent()),
      readController_(readController),
      controller_(controller) {
  setObjectName(QStringLiteral("BottomPopUpWidget"));
  controller_->setParent(this);
  BUS().on<BottomPopEvent>(this, [this](const BottomPopEvent& event) { handle(event); });
  if (QInputMethod* keyboard = QGuiApplication::inputMethod()) {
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

PopUpCommentsController* BottomPopUpWidget::comments() {
  if (!commentController_) {
    const auto& factory = BottomPopUpSheets::registry().commentsController;
    if (factory) commentController_ = factory(readController_);
  }
  return commentController_.get();
}

void BottomPopUpWidget::remember(const BottomPopEvent& event) {
  last_ = event;
  ++lastSerial_;
}

QCoro::Task<> BottomPopUpWidget::handle(BottomPopEvent event) {
  QPointer<BottomPopUpWidget> self(this);
  const auto& sheets = BottomPopUpSheets::registry();
  if (event.type == BottomPopEventType::payLimiting) {
    if (!event.purchase() || !sheets.purchaseSheet) {
      logger().info(QStringLiteral("no purchase sheet for %1").arg(event.toString()));
      co_return;
    }
    remember(event);
    SystemStatusUtils::show();
  } else {
    PopUpCommentsController* controller = event.comments() ? comments() : nullptr;
    const bool sheetNeeded = BottomPopUpRules::opensSheet(event.type);
    if (!controller || (sheetNeeded && !sheets.commentsSheet)) {
      logger().info(QStringLiteral("no comment sheet for %1").arg(event.toString()));
      co_return;
    }
    remember(event);
    controller->setBottomPopEvent(event);
    if (!sheetNeeded) {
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

void BottomPopUpWidget::rebuild() {
  const std::optional<BottomPopEventType> type = last_ ? std::optional(last_->type) : std::nullopt;
  const BottomPopUpRules::Sheet sheet = BottomPopUpRules::sheetFor(type, height(), keyboardInset());
  const auto& sheets = BottomPopUpSheets::registry();

  Options options = this->options();
  options.isDraggable = sheet.isDraggable;
  options.backdropTapClosesPanel = sheet.backdropTapClosesPanel;
  if (!sheet.hasBar) {
    options.bar = nullptr;
  } else if (!options.bar && sheets.readHeader) {
    options.bar = sheets.readHeader(readController_, this);
  }
  setOptions(options);
  setMaxHeight(sheet.openHeight);

  // The content is made again only when its kind changes or a new purchase comes:
  // remade, it would lose what the user has chosen or scrolled.
  const bool stale = sheet.content != builtContent_ ||
                     (sheet.content == BottomPopUpRules::Content::purchase && builtSerial_ != lastSerial_);
  if (!stale) return;
  builtContent_ = sheet.content;
  builtSerial_ = lastSerial_;
  switch (sheet.content) {
    case BottomPopUpRules::Content::none:
      setContent({});
      break;
    case BottomPopUpRules::Content::purchase: {
      const BottomPopEvent event = *last_;
      const int chapterIndex = event.purchase()->chapterIndex;
      QPointer<BottomPopUpWidget> self(this);
      setContent([&](platform::ScrollController*, QWidget* parent) -> QWidget* {
        if (!sheets.purchaseSheet) return nullptr;
        return sheets.purchaseSheet(
            event, controller_,
            [self, chapterIndex] {
              if (self) self->onBought(chapterIndex);
            },
            parent);
      });
      break;
    }
    case BottomPopUpRules::Content::comments:
      setContent([&](platform::ScrollController* scroll, QWidget* parent) -> QWidget* {
        if (!sheets.commentsSheet || !commentController_) return nullptr;
        return sheets.commentsSheet(*commentController_, controller_, scroll, parent);
      });
      break;
  }
}

void BottomPopUpWidget::onBought(int chapterIndex) {
  // The now bought chapter is shown again from its start.
  if (const auto& reload = BottomPopUpSheets::registry().chapterReloader) reload(readController_, chapterIndex);
}
