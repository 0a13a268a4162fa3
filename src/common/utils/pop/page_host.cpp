#include "common/utils/pop/page_host.h"

#include "common/utils/list/read_controller.h"
#include "common/utils/pop/bottom_pop_up_widget.h"
#include "common/utils/tools/detached.h"
#include "platform/event_bus.h"
#include "platform/page_layers.h"

#include <QWidget>

PageHost::PageHost(Sheets sheets, QObject* parent) : QObject(parent), sheets_(std::move(sheets)) {
  setObjectName(QStringLiteral("PageHost"));
}

PageHost::Reload PageHost::reopeningIn(ReadController* reader) {
  return [reader = QPointer<ReadController>(reader)](const PurchaseResourcesObject& bought) {
    if (reader) detached(discardResult(reader->openChapter(bought.chapterIndex)), QStringLiteral("chapter reload"));
  };
}

void PageHost::hostPage(QWidget* page) {
  page_ = page;
  setParent(page);
  // Declared before any child is placed: the page's stacking is kept from its first child on.
  platform::PageLayers::of(page);
}

void PageHost::setBottomSheet(BottomPopUpWidget* sheet) {
  platform::PageLayers::place(sheet, platform::PageLayer::sheet);
}

void PageHost::openPurchase(std::shared_ptr<BookInfoState> book, int chapterIndex) {
  BUS().fire(BottomPopEvent::payLimiting(this, PurchaseResourcesObject{std::move(book), chapterIndex}));
}

void PageHost::openComments(BottomPopEventType type, CommentsObject comments) {
  BUS().fire(BottomPopEvent::comment(this, type, std::move(comments)));
}

void PageHost::reloadChapter(const PurchaseResourcesObject& bought) {
  if (reload_) reload_(bought);
}
