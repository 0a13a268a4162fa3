/*
 * Runs the reader's two modes, a page-turn view and a scrolling list, and switches between them.
 * Cache changes pass through the manager to the active mode's converter, which fills the entry
 * list that the view shows; the view follows the converter's signals and restores the reading
 * place once entries first appear. A mode lends its jump to the panel and the audio bridge in
 * init() and takes it back in dispose(), so init() must run before builder(). A new font size or
 * view size changes the shared decoration, converts the current chapter again and returns to the
 * same percent of it.
 */
#include "pages/text/text_direction.h"

#include "common/services/history_service.h"
#include "common/utils/list/list_text_controller.h"
#include "common/utils/list/loading_or_network_error.h"
#include "common/utils/panel/jump_text.h"
#include "common/utils/panel/panel_control.h"
#include "common/utils/turn/base/book_fx.h"
#include "common/utils/turn/base/book_fx_state.h"
#include "common/utils/turn/base/press_area.h"
#include "common/utils/turn/base/turn_controller.h"
#include "common/utils/turn/base/turn_item_builder.h"
#include "common/utils/turn/setting/setting_notifier_widget.h"
#include "pages/text/audio_page_bridge.h"
#include "pages/text/body_decoration.h"
#include "pages/text/content_list_widget.h"
#include "pages/text/fx_item.h"
#include "pages/text/read_book_controller.h"
#include "pages/text/text_entries.h"
#include "pages/text/text_to_builder.h"
#include "platform/logger.h"
#include "platform/page_layers.h"
#include "platform/scroll_controller.h"
#include "platform/scroll_view.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// While the chapter is laid out again the view holds still, so that the page
// read stays on screen. Paints already due are made first, while its entries
// still stand: a view that stops painting with its region dirty leaves that
// region to what lies under it, a blank frame once the due paint comes.
void holdStill(QWidget* view, bool on) {
  // The updatesEnabled() test keeps a repeated hold from painting again, when the entries may
  // already be on their way out.
  if (on && view->isVisible() && view->updatesEnabled()) view->repaint();
  // Turning updates on again makes Qt schedule a repaint of the view, so the release needs no
  // update() of its own.
  view->setUpdatesEnabled(!on);
}

// The place saved for the current chapter (or the player's offset), once the
// mode's view first shows entries; a place past the chapter's text opens at its end.
void restorePlace(const TextReaderContext& context, BodyEntitys& body, JumpCharacter& jump, bool paged) {
  ReadBookController* controller = context.controller;
  // A new mode while the text is being followed opens where the speech is.
  if (context.bridge->showSpokenPlace()) {
    // The pending offset is dropped here, or a later restore would jump to it although the speech
    // had already set the place.
    controller->pastQuantity = 0;
    context.bridge->followAlong();
    return;
  }
  const double saved = HistoryService::getChatperReadProcess(controller->bookId(), controller->chapterId);
  std::optional<int> offset;
  if (controller->pastQuantity > 0) {
    offset = controller->pastQuantity;
    // Used up at once: the next view to restore falls back on the saved progress unless a new
    // offset has been set.
    controller->pastQuantity = 0;
  } else if (saved > 0) {
    if (paged) logger().debug(QStringLiteral("progess: ") + QString::number(saved));
    // Rounded up to a whole character: a saved 120.4 becomes offset 121.
    offset = static_cast<int>(std::ceil(saved));
  }
  if (offset) {
    // Stays -1 while no entry of the current chapter is found, and then no jump is made.
    int last = -1;
    for (const auto& entry : body.list()) {
      const auto* range = dynamic_cast<const CharacterOffset*>(entry.get());
      const auto* page = dynamic_cast<const FxItemBuilder*>(entry.get());
      const auto* line = dynamic_cast<const ListItemBuilder*>(entry.get());
      // Page entries know their chapter directly, line entries through section and paragraph. Any
      // other entry gives null and is skipped, as are the entries of neighbouring chapters, whose
      // offsets count within their own text.
      const TextCacheItem* item = page ? page->cacheItem : line ? line->line->section->paragraphs->cacheItem : nullptr;
      if (range && item && item->chapterIndex == controller->currentChapterIndex) {
        last = std::max(last, range->charEndOffset());
      }
    }
    // With entries of the chapter ending at 300 and 900, an offset of 500 is kept and one of 1200
    // becomes 900.
    if (last >= 0) jump.jumpToCharacter(std::min(*offset, last));
  }
  context.bridge->followAlong();
}

// The entry list as the page-turn engine asks for it.
class BodyTurnItems final : public TurnItemBuilder {
 public:
  // The list is borrowed from the converter, so this object must not outlive it; the view that
  // holds it is deleted first in dispose().
  BodyTurnItems(BodyEntitys* body, const TextReaderContext& context) : body_(body), context_(context) {}
  QWidget* build(int index, QWidget* parent) override {
    return body_->builder(parent, index, context_.decoration->size.width());
  }
  QColor background(int index) const override {
    // The cast gives null for an entry that is not a text page, and such an entry gets white
    // instead of the page colour.
    if (dynamic_cast<const FxItemBuilder*>(body_->get(index))) return context_.settings->color();
    return Qt::white;
  }

 private:
  BodyEntitys* body_;
  TextReaderContext context_;
};

// The paged mode's view: either the loading or error face, while the list is empty, or the turn
// engine. The engine is made at the first sync() that finds entries and rebuilt by later ones.
// Converter, turn controller and jump are borrowed from HorizontallyBuilder, which deletes this
// view before them.
class HorizontalView final : public QWidget {
 public:
  HorizontalView(const TextReaderContext& context, HorizontallyToWidget* toBuilder, TurnController* turn,
                 JumpTextPage* jump, QWidget* parent)
      : QWidget(parent),
        context_(context),
        toBuilder_(toBuilder),
        turn_(turn),
        jump_(jump),
        items_(&toBuilder->body, context),
        face_(new LoadingOrNetworkError(context.controller, this)) {
    setObjectName(QStringLiteral("HorizontalView"));
    connect(toBuilder, &TextToBuilder::converted, this, &HorizontalView::sync);
    connect(toBuilder, &TextToBuilder::relaying, this, [this](bool on) { holdStill(this, on); });
    // Pages that leave the list go at once: their views point into the laid-out
    // chapter. Within a conversion's entries the views are made again right after.
    connect(&toBuilder->body, &BodyEntitys::removed, this, [this] {
      if (fx_ && !toBuilder_->applying()) fx_->rebuild(context_.decoration->size, curl());
    });
    // init() has converted once before this view existed, so that signal is already past and the
    // state has to be picked up by hand.
    sync();
  }

  BookFx* fx() const { return fx_; }
  void setTurnWay() {
    if (fx_) fx_->rebuild(context_.decoration->size, curl());
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    face_->setGeometry(rect());
    // The engine is not resized with the widget: it is built at the decoration's size, which the
    // pages were laid out for, and gets a new one at the next rebuild.
    if (fx_) fx_->move(0, 0);
  }

 private:
  int curl() const { return context_.settings->turnWay() == TurnPagesWay::curl ? 1 : 0; }

  void sync() {
    const bool empty = toBuilder_->body.isEmpty();
    face_->setVisible(empty);
    if (empty) {
      if (fx_) fx_->hide();
      return;
    }
    // A new layout may have fewer entries. An index of 12 in a list that now holds 8 would point
    // past the end, so it goes back to 0 before the engine builds from it.
    if (turn_->index() >= turn_->total()) turn_->setIndex(0);
    if (!fx_) {
      fx_ = BookFx::builder(
          turn_, &items_,
          [to = QPointer<HorizontallyToWidget>(toBuilder_)](int index) {
            // The callbacks given to the engine hold guarded pointers, so one that comes after the
            // converter or the panel has gone does nothing.
            if (to) to->itemChanged(index);
          },
          [panel = QPointer<PanelControl>(context_.panelControl)](bool toggle) {
            if (panel && toggle) panel->togglePanel();
            if (panel && !toggle) panel->hidePanel();
          },
          context_.decoration->size, curl(), this);
    } else {
      fx_->rebuild(context_.decoration->size, curl());
    }
    fx_->show();
    if (!restored_) {
      // Set before the timer fires, so that a second conversion in the meantime queues no second
      // restore. The jump itself waits for the event loop, when this sync() has finished and the
      // engine is shown; with the view as context, the call is dropped if the view is deleted
      // first.
      restored_ = true;
      QTimer::singleShot(0, this, [this] { restorePlace(context_, toBuilder_->body, *jump_, true); });
    }
  }

  TextReaderContext context_;
  HorizontallyToWidget* toBuilder_;
  TurnController* turn_;
  JumpTextPage* jump_;
  BodyTurnItems items_;
  LoadingOrNetworkError* face_;
  QPointer<BookFx> fx_;
  bool restored_ = false;
};

// The scroll mode's percent and chapter name over the list.
class ScrollCaptions final : public QWidget {
 public:
  ScrollCaptions(const TextReaderContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    // The captions span the whole view, so without this they would take the presses meant for the
    // list and the press area beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    context.panelControl->percent.bind(this, [this](double) { update(); });
    context.controller->chapterName.bind(this, [this](const QString&) { update(); });
    context.controller->titleBars.bind(this, [this](int) { update(); });
  }
  QString percentText() const {
    // Rounded up: 41.2 shows as 42%, so 0% is left as soon as any progress is made and 100% shows
    // from just above 99.
    return QString::number(static_cast<int>(std::ceil(context_.panelControl->percent.value()))) + u'%';
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    FxItem::paintCaptions(painter, width(), percentText(),
                          FxItem::captionName(context_, context_.controller->chapterName.value()));
  }

 private:
  TextReaderContext context_;
};

// The scroll mode's view: the list inset by the page padding, the face over the full area and the
// captions on top. Unlike the paged view it rebuilds nothing in sync(), which only swaps list and
// face; the list itself was handed the body.
class VerticalView final : public QWidget {
 public:
  VerticalView(const TextReaderContext& context, VerticalToBuilder* toBuilder, ListTextController* listController,
               platform::ScrollController* scroll, JumpTextList* jump, QWidget* parent)
      : QWidget(parent),
        context_(context),
        toBuilder_(toBuilder),
        jump_(jump),
        list_(new ContentListWidget(&toBuilder->body, context.decoration, scroll, context.bridge, context.host,
                                    &context.controller->cache, listController, this)),
        face_(new LoadingOrNetworkError(context.controller, this)),
        captions_(new ScrollCaptions(context, this)) {
    setObjectName(QStringLiteral("VerticalView"));
    setAttribute(Qt::WA_OpaquePaintEvent);  // it fills itself with the page colour
    platform::PageLayers::place(captions_, platform::PageLayer::chrome);
    PressArea::attach(this, PressOwner::readingArea,
                      {[panel = QPointer<PanelControl>(context.panelControl)](const PressEvent& e) {
                         if (panel) panel->onPointerDown(e.localPosition);
                       },
                       {},
                       [this, lc = QPointer<ListTextController>(listController)](const PressEvent& e) {
                         // A release while the list is disabled goes no further, though its press
                         // has already been reported to the panel.
                         if (!lc || lc->disabled || !context_.panelControl) return;
                         context_.panelControl->onPointerUp(e.localPosition, width(), height());
                       }});
    // A new page colour repaints it through the body; other settings change the entries.
    connect(toBuilder, &TextToBuilder::converted, this, &VerticalView::sync);
    connect(toBuilder, &TextToBuilder::relaying, this, [this](bool on) { holdStill(this, on); });
    sync();
  }

  ContentListWidget* list() const { return list_; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    // Only the list is inset: a view 400 wide with a padding of 16 on either side leaves it 368,
    // while face and captions keep the full 400.
    list_->setGeometry(QRectF(rect()).marginsRemoved(context_.decoration->padding).toRect());
    face_->setGeometry(rect());
    captions_->setGeometry(rect());
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    FxItem::paintGround(painter, rect(), context_.settings->color());
  }

 private:
  void sync() {
    const bool empty = toBuilder_->body.isEmpty();
    face_->setVisible(empty);
    list_->setVisible(!empty);
    if (!empty && !restored_) {
      // The flag lives as long as the view, so a later layout of the chapter does not pull the
      // reader back to the saved place; a view made anew restores again.
      restored_ = true;
      QTimer::singleShot(0, this, [this] { restorePlace(context_, toBuilder_->body, *jump_, false); });
    }
  }

  TextReaderContext context_;
  VerticalToBuilder* toBuilder_;
  JumpTextList* jump_;
  ContentListWidget* list_;
  LoadingOrNetworkError* face_;
  ScrollCaptions* captions_;
  bool restored_ = false;
};

}  // namespace

// --- paged ----------------------------------------------------------------------

HorizontallyBuilder::HorizontallyBuilder(TextReaderContext context) : context_(context) {}

HorizontallyBuilder::~HorizontallyBuilder() { dispose(); }

// Built in order of need: the converter takes the turn controller, and the jump takes both the
// controller and the converter's body. The first conversion comes last, when panel and bridge
// already have the jump.
TextToBuilder* HorizontallyBuilder::init() {
  turnController_ = std::make_unique<TurnController>();
  toBuilder_ = std::make_unique<HorizontallyToWidget>(context_, turnController_.get());
  jump_ = std::make_unique<JumpTextPage>(
      JumpTextContext{context_.controller, &context_.controller->cache, context_.panelControl, &toBuilder_->body},
      turnController_.get());
  context_.bridge->setJumpCharacter(jump_.get());
  context_.panelControl->jump = jump_.get();
  toBuilder_->refresh({RefreshType::refresh, false});
  return toBuilder_.get();
}

QWidget* HorizontallyBuilder::builder(QWidget* parent) {
  // At most one view exists per mode. The pointer is guarded because the parent widget owns the
  // view too and may delete it first.
  delete view_;
  view_ = new HorizontalView(context_, toBuilder_.get(), turnController_.get(), jump_.get(), parent);
  return view_;
}

// Null without a view, and also while the view has not yet had entries to show. The unchecked cast
// holds because builder() is the only place that sets view_.
BookFx* HorizontallyBuilder::bookFx() const {
  auto* view = static_cast<HorizontalView*>(view_.data());
  return view ? view->fx() : nullptr;
}

// The argument is not read: the view asks the settings whether to curl, so they must hold the new
// way before this call.
void HorizontallyBuilder::setTurnWay(TurnPagesWay) {
  if (auto* view = static_cast<HorizontalView*>(view_.data())) view->setTurnWay();
}

void HorizontallyBuilder::land(double percent) {
  if (jump_) jump_->land(percent);
}

// Takes the objects down against the order of init(), the view first since it borrows all the
// others. It may run twice, by a mode switch and again by a destructor: the second time the
// pointers are null and nothing is left to free.
void HorizontallyBuilder::dispose() {
  delete view_;
  // Only this mode's own jump is taken back. An inactive mode has a null jump_, so disposing it
  // leaves the jump that the active mode has set.
  if (context_.panelControl && context_.panelControl->jump == jump_.get()) context_.panelControl->jump = nullptr;
  if (jump_ && context_.bridge) context_.bridge->setJumpCharacter(nullptr);
  jump_.reset();
  toBuilder_.reset();
  turnController_.reset();
}

// Starts listening at the first character of the page shown: the text comes from the current
// chapter's cache item, the offset from the entry at the turn index. It does nothing if the
// chapter is not cached or the entry is no text page.
void HorizontallyBuilder::tuneIn() {
  if (!turnController_ || !toBuilder_) return;
  const std::vector<CacheItem*> items =
      context_.controller->cache.findDataCacheByChapterIndexId(context_.controller->currentChapterIndex);
  if (items.empty()) return;
  const auto* page = dynamic_cast<const FxItemBuilder*>(toBuilder_->body.get(turnController_->index()));
  if (!page) return;
  context_.bridge->tuneIn(static_cast<TextCacheItem*>(items.front())->data, page->charBeginOffset());
}

void HorizontallyBuilder::step(bool forward, bool line) {
  // Pages have no smaller move than a page, so a line step is ignored.
  if (line) return;
  if (BookFx* fx = bookFx()) fx->state().tapTurn(forward);
}

// --- scroll ---------------------------------------------------------------------

VerticalBuilder::VerticalBuilder(TextReaderContext context) : context_(context) {}

VerticalBuilder::~VerticalBuilder() { dispose(); }

TextToBuilder* VerticalBuilder::init() {
  scrollController_ = std::make_unique<platform::ScrollController>();
  listController_ = std::make_unique<ListTextController>(context_.controller, &context_.controller->cache,
                                                         context_.panelControl, scrollController_.get());
  toBuilder_ = std::make_unique<VerticalToBuilder>(context_, listController_.get());
  BodyDecoration* decoration = context_.decoration;
  jump_ = std::make_unique<JumpTextList>(
      JumpTextContext{context_.controller, &context_.controller->cache, context_.panelControl, &toBuilder_->body},
      listController_.get(), [decoration] { return decoration->lineHeight; });
  context_.bridge->setJumpCharacter(jump_.get());
  context_.panelControl->jump = jump_.get();
  toBuilder_->refresh({RefreshType::refresh, false});
  return toBuilder_.get();
}

QWidget* VerticalBuilder::builder(QWidget* parent) {
  delete view_;
  view_ =
      new VerticalView(context_, toBuilder_.get(), listController_.get(), scrollController_.get(), jump_.get(), parent);
  return view_;
}

// The same order as in the paged mode: view, jump, converter, then the controllers that these were
// given.
void VerticalBuilder::dispose() {
  delete view_;
  if (context_.panelControl && context_.panelControl->jump == jump_.get()) context_.panelControl->jump = nullptr;
  if (jump_ && context_.bridge) context_.bridge->setJumpCharacter(nullptr);
  jump_.reset();
  toBuilder_.reset();
  listController_.reset();
  scrollController_.reset();
}

void VerticalBuilder::tuneIn() {
  if (!listController_) return;
  // The place is looked up 50 below turnPixels: at 1200 the block and section sought are those at
  // 1250. If no section is found there, speech starts at the beginning of the block.
  const double y = listController_->turnPixels + 50;
  const std::vector<Paragraphs*> pages = getParagraphs(context_.controller->cache);
  Paragraphs* block = Paragraphs::findParagraphs(pages, y);
  if (!block || !block->cacheItem) return;
  const Section* section = Section::findSection(block->sections, y);
  context_.bridge->tuneIn(block->cacheItem->data, section ? section->charBeginOffset() : block->charBeginOffset());
}

void VerticalBuilder::step(bool forward, bool line) {
  if (!listController_ || listController_->disabled || !scrollController_->hasClients()) return;
  const double lineHeight = context_.decoration->lineHeight;
  const double screen = scrollController_->position()->viewportExtent();
  // A page step keeps one line in view: a screen of 800 with lines of 30 moves by 770. On a screen
  // of 40 that would leave only 10, so the step is never less than a line. Forward is passed as a
  // negative distance.
  const double distance = line ? lineHeight : std::max(lineHeight, screen - lineHeight);
  listController_->jumpToPixel(forward ? -distance : distance);
}

// --- manager --------------------------------------------------------------------

TextDirectionManager::TextDirectionManager(TextReaderContext context, QObject* parent)
    : QObject(parent),
      context_(context),
      paged_(std::make_unique<HorizontallyBuilder>(context)),
      vertical_(std::make_unique<VerticalBuilder>(context)) {
  // A change announced while no mode is active is dropped without loss, since init() converts what
  // the cache holds by then.
  connect(&context.controller->cache, &DataCacheBase::changes, this, [this](LoadChapterState state) {
    if (toBuilder_) toBuilder_->refresh(state);
  });
}

TextDirectionManager::~TextDirectionManager() {
  // Cleared first, so that a cache change announced during the disposal does not reach a converter
  // being destroyed.
  toBuilder_ = nullptr;
  paged_->dispose();
  vertical_->dispose();
}

TextDirection* TextDirectionManager::direction(TurnPagesWay way) const {
  if (way == TurnPagesWay::scroll) return vertical_.get();
  return paged_.get();
}

void TextDirectionManager::changed(TurnPagesWay way) {
  // The old mode must go before the new one starts: its dispose() clears the bridge's jump without
  // asking whose it is, and would wipe the one just set by init().
  if (activeDirection_) activeDirection_->dispose();
  // Stays null until init() returns, so cache changes announced in between are not passed to the
  // old, destroyed converter.
  toBuilder_ = nullptr;
  activeDirection_ = direction(way);
  toBuilder_ = activeDirection_->init();
}

QWidget* TextDirectionManager::builder(QWidget* parent) {
  return activeDirection_ ? activeDirection_->builder(parent) : nullptr;
}

void TextDirectionManager::reFontSize(double fontSize, const TakeShown& takeShown) {
  if (!toBuilder_ || context_.decoration->fontSize() == fontSize) return;
  // takeShown() is evaluated before the call, while the old metrics still stand, and only past the
  // test above, because it empties the cache of the pages shown.
  relayAtSameShare([this, fontSize] { context_.decoration->reFontSize(fontSize); }, takeShown());
}

void TextDirectionManager::resize(QSizeF size, const TakeShown& takeShown) {
  if (!toBuilder_ || context_.decoration->size == size) {
    // Without an active mode there is nothing to lay out, but the size must still be stored, as
    // the next mode reads the same decoration.
    context_.decoration->resize(size);
    return;
  }
  relayAtSameShare([this, size] { context_.decoration->resize(size); }, takeShown());
}

void TextDirectionManager::relayAtSameShare(const std::function<void()>& changeMetrics, TextToBuilder::Retired shown) {
  // Read before the layout changes, which may move the percent itself. At 40 percent, a chapter
  // growing from 50 to 70 pages reopens near page 28, not at page 20. Until then `shown` keeps the
  // old pages alive for the entries that still point at them.
  const double percent = context_.panelControl->percent.value();
  // The shown pages are painted with the metrics they were laid out at.
  toBuilder_->holdViews();
  changeMetrics();
  // Back to the same share of the chapter once it is laid out again. Pages
  // land there before they are built, so that the pages at the old place are
  // neither built nor pictured; the list needs its new extent first.
  if (activeDirection_ == paged_.get()) {
    // Registered before relayout(), which would otherwise show the new pages with no landing place
    // set.
    toBuilder_->beforeNextShown([this, percent] {
      // While the text is being followed the spoken place wins over the old share.
      if (!context_.bridge->showSpokenPlace()) paged_->land(percent);
    });
    toBuilder_->relayout(false, std::move(shown));
    return;
  }
  // The list takes its new extent as the entries go in: the jump follows at
  // once, so that the first frame shows the place already.
  auto once = std::make_shared<QMetaObject::Connection>();
  *once = connect(toBuilder_, &TextToBuilder::converted, this, [this, percent, once](LoadChapterState state) {
    // Other kinds of conversion leave the jump waiting for the refresh.
    if (state.type != RefreshType::refresh) return;
    // Cut before jumping, so that later refreshes do not bring the reader back here. The handle is
    // shared because connect() copies the lambda before the connection it returns can be stored.
    disconnect(*once);
    if (context_.bridge->showSpokenPlace()) return;
    if (context_.panelControl->jump) context_.panelControl->jump->jumpTo(percent);
  });
  toBuilder_->relayout(false, std::move(shown));
}

void TextDirectionManager::tuneIn() {
  if (activeDirection_) activeDirection_->tuneIn();
}

void TextDirectionManager::step(bool forward, bool line) {
  if (activeDirection_) activeDirection_->step(forward, line);
}
