#include "pages/player/player_page.h"

#include "common/extension/sliding_sheet.h"
#include "common/services/details_service.h"
#include "common/utils/pop/bottom_pop_up_widget.h"
#include "common/utils/tools/detached.h"
#include "data/entities/book_detail.h"
#include "pages/player/player_style.h"
#include "pages/player/player_widget.h"

#include <QPointer>
#include "common/utils/panel/read_header.h"

PlayerPage::PlayerPage(PlayerManager& manager, QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  player_ = new PlayerWidget(manager, this);
  controller_ = new SlidingSheetController(this);
  SlidingSheet::Options options;
  options.renderPanelSheet = false;
  options.isDraggable = false;
  options.backdropTapClosesPanel = false;
  sheet_ = new SlidingSheet(controller_, {}, player_style::kPurchaseHeight, this, options);
  subscription_ = BUS().on<BottomPopEvent>(this, [this](const BottomPopEvent& event) {
    if (event.type != BottomPopEventType::payLimiting || !event.purchase()) return;
    detached(handle(event), QStringLiteral("purchase sheet"));
  });
}

PlayerPage::~PlayerPage() { subscription_.cancel(); }

QCoro::Task<> PlayerPage::handle(BottomPopEvent event) {
  QPointer<PlayerPage> self(this);
  last_ = event;
  rebuild();
  co_await controller_->show();
  if (!self) co_return;
  co_await controller_->open();
  if (!self) co_return;
  rebuild();
}

void PlayerPage::rebuild() {
  SlidingSheet::Options options = sheet_->options();
  options.bar = nullptr;
  if (last_) {
    const PurchaseResourcesObject& purchase = *last_->purchase();
    const QList<ChapterInfo>& chapters = purchase.pb->chapterInfos;
    chapterName_.set(purchase.chapterIndex >= 0 && purchase.chapterIndex < chapters.size()
                         ? chapters[purchase.chapterIndex].chapterName.value_or(QString())
                         : QString());
    options.bar = new ReadHeader(&chapterName_, this);
  }
  sheet_->setOptions(options);
  if (!last_) {
    sheet_->setContent({});
    return;
  }
  const BottomPopEvent event = *last_;
  sheet_->setContent([this, event](platform::ScrollController*, QWidget* parent) -> QWidget* {
    const auto& factory = BottomPopUpSheets::purchaseSheet();
    if (!factory) return nullptr;
    const PurchaseResourcesObject purchase = *event.purchase();
    return factory(
        event, controller_, [purchase] { DetailsService::to().play(purchase.chapterIndex, *purchase.pb); }, parent);
  });
}

void PlayerPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  player_->setGeometry(rect());
  sheet_->setGeometry(rect());
  sheet_->raise();
}
