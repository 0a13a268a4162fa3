/*
 * Assembles the player page from the player widget, a purchase pop-up and the page host that
 * connects them. The host is registered with the player manager for purchase requests, and after a
 * purchase it plays the bought chapter through the details service.
 */
#include "pages/player/player_page.h"

#include "common/services/details_service.h"
#include "common/utils/player/player_manager.h"
#include "common/utils/pop/bottom_pop_up_widget.h"
#include "common/utils/pop/page_host.h"
#include "data/entities/book_detail.h"
#include "pages/player/player_widget.h"

PlayerPage::PlayerPage(PlayerManager& manager, DetailsService& details, PageHost* host, QWidget* parent)
    : QWidget(parent) {
  setAutoFillBackground(true);
  host->hostPage(this);
  player_ = new PlayerWidget(manager, details, this);
  // The player's own purchase requests; a bought chapter starts playing again.
  manager.addPurchaseHost(host);
  // The callback keeps a plain pointer to the details service, so the service must outlive the
  // host's use of it.
  host->setReloadAfterPurchase([details = &details](const PurchaseResourcesObject& purchase) {
    details->play(purchase.chapterIndex, purchase.pb->book());
  });
  popUp_ = new BottomPopUpWidget(host, BottomPopUpReader{});
  host->setBottomSheet(popUp_);
}

SlidingSheetController* PlayerPage::purchaseController() const { return popUp_->sheetController(); }

const std::optional<BottomPopEvent>& PlayerPage::lastEvent() const { return popUp_->lastEvent(); }

void PlayerPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The player is in no layout, so its size is set by hand here.
  player_->setGeometry(rect());
}
