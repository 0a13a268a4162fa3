/*
 * Moves a small window of built page widgets along with the current page. Each call to builder
 * first drops the pages that left the window, then builds those still missing; getWidget only
 * looks up and builds nothing. The map holds weak pointers, so a widget destroyed elsewhere reads
 * as null and is built again by a later call that covers its index.
 */
#include "common/utils/turn/base/item_builder_delegate.h"

#include "common/utils/turn/base/turn_controller.h"
#include "common/utils/turn/base/turn_item_builder.h"

QColor TurnItemBuilder::background(int) const { return Qt::white; }

ItemBuilderDelegate::ItemBuilderDelegate(TurnController* controller, TurnItemBuilder* itemBuilder, QWidget* parent)
    : controller_(controller), itemBuilder_(itemBuilder), parent_(parent) {}

ItemBuilderDelegate::~ItemBuilderDelegate() {
  // Deletes at once instead of through drop; a page its parent has already destroyed reads as
  // null, and deleting null does nothing.
  for (auto& [index, page] : pages_) delete page.data();
}

void ItemBuilderDelegate::builder(int index) {
  if (!controller_ || !itemBuilder_) return;
  const int total = controller_->total();
  if (index >= total) return;
  // With ten pages, index 0 gives [0, 5) and index 9 gives [7, 10).
  const int start = std::max(0, index - 2);
  const int end = std::min(start + 5, total);
  for (auto it = pages_.begin(); it != pages_.end();) {
    if (it->first < start || it->first >= end) {
      drop(it->second);
      it = pages_.erase(it);
    } else {
      ++it;
    }
  }
  const int from = neighboursWait_ ? index : start;
  const int to = neighboursWait_ ? index + 1 : end;
  neighboursWait_ = false;
  for (int i = from; i < to; ++i) {
    auto found = pages_.find(i);
    if (found != pages_.end() && found->second) continue;
    QWidget* page = itemBuilder_->build(i, parent_);
    if (page) page->hide();
    // A null result is stored too, and tried again on the next call.
    pages_[i] = page;
  }
}

QWidget* ItemBuilderDelegate::getWidget(int index) const {
  if (!controller_ || index < 0 || index >= controller_->total()) return nullptr;
  const auto found = pages_.find(index);
  return found == pages_.end() ? nullptr : found->second.data();
}

void ItemBuilderDelegate::release() {
  for (auto& [index, page] : pages_) drop(page);
  pages_.clear();
}

// Deleted later: a page can be the receiver of the very pointer event whose
// handler moves the cache window.
void ItemBuilderDelegate::drop(QWidget* page) {
  if (!page) return;
  page->hide();
  page->deleteLater();
}
