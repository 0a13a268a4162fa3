/*
 * Puts the reader together: controller, settings, body and bottom pop-up, tied to the page host.
 * Construction order counts, since the body and pop-up are given a controller that already has its
 * host and arguments.
 */
#include "pages/text/read_book_page.h"

#include "common/utils/list/chapter_open_failure.h"
#include "common/utils/panel/reading_keys.h"
#include "common/utils/pop/bottom_pop_up_widget.h"
#include "common/utils/pop/page_host.h"
#include "common/utils/tools/detached.h"
#include "common/utils/turn/setting/setting_notifier_widget.h"
#include "pages/text/read_book_controller.h"
#include "pages/text/side_view.h"
#include "pages/text/text_direction.h"

#include <QPointer>

ReadBookPage::ReadBookPage(const QVariantMap& arguments, QSize size, PageHost* host, QWidget* parent)
    : QWidget(parent),
      controller_(new ReadBookController(this)),
      settings_(new SettingNotifierWidget(SettingStorageManager::load(), this)) {
  setObjectName(QStringLiteral("ReadBookPage"));
  host->hostPage(this);
  host->setReloadAfterPurchase(PageHost::reopeningIn(controller_));
  controller_->setPageHost(host);
  resize(size);
  // Read before the body is built, so that pastQuantity and ifFollowAlong are already set when it
  // gets the controller.
  controller_->analysisArguments(arguments);
  body_ = new SideView(controller_, settings_, size, host, this);
  ReadingKeys::install(this, body_->panelControl(), [body = QPointer<SideView>(body_)](bool forward, bool line) {
    if (body) body->manager()->step(forward, line);
  });
  popUp_ = new BottomPopUpWidget(host, controller_);
  host->setBottomSheet(popUp_);
  new ChapterOpenFailure(controller_, this);
  // Run once by hand below as well, because `changed` reports later changes, not the turn way
  // already stored.
  const auto ground = [this] { popUp_->setBarGround(SideView::groundFor(settings_->turnWay())); };
  connect(settings_, &SettingNotifierWidget::changed, this, ground);
  ground();
}

ReadBookPage::~ReadBookPage() {
  // The body's views point into the controller's cache.
  delete popUp_;
  // Left to Qt, children go in order of creation, which would destroy the controller before the
  // body.
  delete body_;
}

// Qt holds back the resize event of a widget not yet shown, so the resize in the constructor does
// not arrive here before both children exist.
void ReadBookPage::resizeEvent(QResizeEvent*) {
  body_->setGeometry(rect());
  popUp_->setGeometry(rect());
}
