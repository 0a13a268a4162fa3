#include "pages/player/player_page.h"

#include "common/services/details_service.h"
#include "common/utils/player/player_manager.h"
#include "common/utils/pop/bottom_pop_up_widget.h"
#include "data/entities/book_detail.h"
#include "pages/player/player_widget.h"
#include "platform/page_layers.h"

PlayerPage::PlayerPage(PlayerManager& manager, QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  player_ = new PlayerWidget(manager, this);
  // The player's own purchase requests; a bought chapter starts playing again.
  BottomPopUpHost host;
  host.asker = manager.purchaseAsker();
  host.bought = [](const PurchaseResourcesObject& purchase) {
    DetailsService::to().play(purchase.chapterIndex, purchase.pb->book());
  };
  popUp_ = new BottomPopUpWidget(std::move(host), this);
  platform::PageLayers::place(popUp_, platform::PageLayer::sheet);
}

SlidingSheetController* PlayerPage::purchaseController() const { return popUp_->sheetController(); }

const std::optional<BottomPopEvent>& PlayerPage::lastEvent() const { return popUp_->lastEvent(); }

void PlayerPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  player_->setGeometry(rect());
}
