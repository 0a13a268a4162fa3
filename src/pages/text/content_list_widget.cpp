/*
 * Scrolls the reader's text as a list of equally high rows and keeps widgets only for those near
 * the viewport. layoutContent() turns the scroll offset into a range of indexes, builds what is
 * lacking in it and drops what lies outside; PaintedItem entries get no row widget and are drawn
 * by paintEvent(). Row i lies at i * rowHeight() - pixels() in layout, painting and selection
 * alike, so these must change together. built_ and bubbles_ are keyed by index into body_ and are
 * therefore emptied when entries are removed or refreshed.
 */
#include "pages/text/content_list_widget.h"

#include "common/utils/list/body_entitys.h"
#include "common/utils/list/data_cache.h"
#include "common/utils/list/list_text_controller.h"
#include "common/utils/list/painted_item.h"
#include "common/utils/list/text_cache_item.h"
#include "common/utils/turn/text/paragraphs.h"
#include "pages/text/audio_page_bridge.h"
#include "pages/text/body_decoration.h"
#include "pages/text/content_text_widget.h"
#include "pages/text/text_entries.h"
#include "pages/text/text_line_painter.h"
#include "pages/text/text_selection.h"
#include "platform/scroll_controller.h"
#include "platform/scroll_view.h"

#include <QPainter>

#include <cmath>

ContentListWidget::ContentListWidget(BodyEntitys* body, const BodyDecoration* decoration,
                                     platform::ScrollController* scrollController, AudioPageBridge* bridge,
                                     PageHost* pageHost, DataCache<TextCacheItem>* cache,
                                     ListTextController* listController, QWidget* parent)
    : Scrollable(Qt::Vertical, parent),
      body_(body),
      decoration_(decoration),
      scrollController_(scrollController),
      cache_(cache),
      host_(pageHost) {
  setPhysics(Physics::clamping);
  scrollController->attach(this);
  TextSelection::Host host;
  host.view = this;
  host.roll = listController;
  host.context.decoration = const_cast<BodyDecoration*>(decoration);
  host.context.bridge = bridge;
  host.context.host = host_;
  host.boxes = [this] {
    std::vector<TextSelection::Box> boxes;
    const double h = rowHeight();
    for (int i = 0; i < body_->length(); ++i) {
      if (const auto* entry = dynamic_cast<const ListItemBuilder*>(body_->get(i))) {
        boxes.push_back({entry->line, QRectF(entry->line->begin.x(), i * h - pixels(), width(), h)});
      }
    }
    return boxes;
  };
  host.pages = [this] { return getParagraphs(*cache_); };
  host.refresh = [this] { update(); };
  // While text is selected the wheel does not scroll either: the selection holds its lines where they lay.
  host.selecting = [this](bool on) { setUserScrollEnabled(!on); };
  selection_ = new TextSelection(std::move(host));
  // Entries that go away take their widgets with them at once: they point into the pages.
  connect(body, &BodyEntitys::removed, this, [this] {
    dropRows();
    relayout();
  });
  connect(body, &BodyEntitys::inserted, this, [this] {
    // The surplus belonged to the row that was last, which may no longer be the tail; the next
    // layout works it out again.
    tailExtra_ = 0;
    relayout();
  });
  connect(body, &BodyEntitys::refreshed, this, [this] {
    dropRows();
    relayout();
  });
  if (bridge) {
    connect(bridge, &AudioPageBridge::pageIndexChanged, this, [this](const PageIndexChanged& event) {
      ContentTextWidget::highlight(getParagraphs(*cache_), event);
      update();
    });
  }
}

ContentListWidget::~ContentListWidget() {
  // Another view may have attached itself to the controller since, and that one must keep it.
  if (scrollController_ && scrollController_->position() == this) scrollController_->detach();
}

// Never below 1, because the layout and the painting divide by it and lineHeight is 0 until it has
// been measured.
double ContentListWidget::rowHeight() const { return std::max(1.0, decoration_->lineHeight); }

void ContentListWidget::dropRows() {
  for (auto& [index, row] : built_) {
    // The change may come from a handler of the row itself, so deletion waits for the event loop;
    // hiding takes the row off the screen until then.
    if (row) row->deleteLater();
    if (row) row->hide();
  }
  built_.clear();
  tailExtra_ = 0;
  for (auto& [index, placed] : bubbles_) {
    for (PlacedBubble& bubble : placed) {
      if (bubble.button) bubble.button->hide();
      if (bubble.button) bubble.button->deleteLater();
    }
  }
  bubbles_.clear();
}

std::vector<CommentBubble*> ContentListWidget::bubbles() const {
  std::vector<CommentBubble*> all;
  for (const auto& [index, placed] : bubbles_) {
    for (const PlacedBubble& bubble : placed) {
      if (bubble.button) all.push_back(bubble.button);
    }
  }
  return all;
}

// Makes the bubbles of a row once, at offsets from a row top of 0, and afterwards only moves them
// by `top`. A row without bubbles is stored with an empty list, so it is not examined again at
// each scroll step.
void ContentListWidget::placeBubbles(int index, double top) {
  auto found = bubbles_.find(index);
  if (found == bubbles_.end()) {
    std::vector<PlacedBubble> made;
    if (const auto* entry = dynamic_cast<const ListItemBuilder*>(body_->get(index))) {
      const Line& line = *entry->line;
      // The ids come from the cache item behind the line's section; if a link of that chain is
      // missing, the bubble gets empty ids.
      const TextCacheItem* item =
          line.section && line.section->paragraphs ? line.section->paragraphs->cacheItem : nullptr;
      for (const TextLinePainter::Bubble& bubble :
           TextLinePainter::bubbles(line, decoration_->style, 0, 0, rowHeight())) {
        auto* button = new CommentBubble(item ? item->bookId : QString(), item ? item->chapterId : QString(),
                                         bubble.sign, host_, this);
        button->show();
        made.push_back({button, bubble.box.topLeft()});
      }
    }
    found = bubbles_.emplace(index, std::move(made)).first;
  }
  for (const PlacedBubble& bubble : found->second) {
    if (bubble.button) bubble.button->move((bubble.at + QPointF(0, top)).toPoint());
  }
}

void ContentListWidget::layoutContent() {
  const double h = rowHeight();
  const int tail = body_->length() - 1;
  // A lambda, because tailExtra_ can change while the last row is placed and the range must then
  // be computed again.
  const auto range = [this, h] {
    return body_->length() * h + tailExtra_ + decoration_->padding.bottom() + kBottomSpace - viewportExtent();
  };
  setScrollRange(range());
  const double from = pixels() - kCacheExtent;
  const double to = pixels() + viewportExtent() + kCacheExtent;
  // Example with rows 30 high, an offset of 300, a viewport of 600 and a cache extent of 60: from
  // is 240 and to is 960, so rows 8 to 32 are kept. For an empty list last is -1 and the loops do
  // nothing.
  const int first = std::max(0, static_cast<int>(std::floor(from / h)));
  const int last = std::min(body_->length() - 1, static_cast<int>(std::floor(to / h)));
  for (auto it = built_.begin(); it != built_.end();) {
    // An entry without a widget is erased too, so the loop below asks its builder again.
    if (it->first < first || it->first > last || !it->second) {
      if (it->second) {
        it->second->hide();
        it->second->deleteLater();
      }
      it = built_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = bubbles_.begin(); it != bubbles_.end();) {
    if (it->first < first || it->first > last) {
      for (PlacedBubble& bubble : it->second) {
        if (bubble.button) bubble.button->hide();
        if (bubble.button) bubble.button->deleteLater();
      }
      it = bubbles_.erase(it);
    } else {
      ++it;
    }
  }
  for (int i = first; i <= last; ++i) {
    ItemBuilder* entry = body_->get(i);
    if (dynamic_cast<ListItemBuilder*>(entry)) placeBubbles(i, i * h - pixels());
    if (!entry || dynamic_cast<PaintedItem*>(entry)) continue;
    auto found = built_.find(i);
    if (found == built_.end()) {
      QWidget* row = entry->builder(this, i, width());
      // The entry may have changed the list while it was built (a load that ended at once).
      if (body_->get(i) != entry) {
        if (row) row->deleteLater();
        return;
      }
      found = built_.emplace(i, row).first;
      if (row) row->show();
    }
    QWidget* row = found->second;
    if (!row) continue;
    int height = int(h);
    // Only the last row may be taller than the others, since no row after it would be displaced.
    // With rows 30 high and a size hint of 80, tailExtra_ becomes 50 and the scroll range grows by
    // as much.
    if (i == tail) {
      height = std::max(height, row->sizeHint().height());
      if (height - int(h) != tailExtra_) {
        tailExtra_ = height - int(h);
        setScrollRange(range());
      }
    }
    row->setGeometry(0, static_cast<int>(std::lround(i * h - pixels())), width(), height);
  }
  update();
}

void ContentListWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const double h = rowHeight();
  // Starts at the row under the top edge; unlike the layout, painting needs no rows beyond the
  // visible ones.
  const int first = std::max(0, static_cast<int>(std::floor(pixels() / h)));
  for (int i = first; i < body_->length(); ++i) {
    const double top = i * h - pixels();
    if (top > height()) break;
    if (const auto* painted = dynamic_cast<const PaintedItem*>(body_->get(i))) {
      painted->paintItem(painter, QRectF(0, top, width(), h));
    }
  }
  // Painted after the text and so on top of it, with boxes for the visible lines only.
  if (selection_->active()) {
    std::vector<TextSelection::Box> shown;
    for (int i = first; i < body_->length() && i * h - pixels() <= height(); ++i) {
      if (const auto* entry = dynamic_cast<const ListItemBuilder*>(body_->get(i))) {
        shown.push_back({entry->line, QRectF(entry->line->begin.x(), i * h - pixels(), width(), h)});
      }
    }
    selection_->paint(painter, shown);
  }
}
