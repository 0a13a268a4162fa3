/*
 * Builds the widget of a bottom tab by switching on the record's page type. Services come from the
 * factory's own references, controllers from the service registry. Pages are made anew on each
 * call and are given no parent here, so the caller must take them over.
 */
#include "pages/application/application_tab_factory.h"

#include "common/utils/tools/detached.h"
#include "pages/application/application_controller.h"
#include "pages/application/application_vo.h"
#include "pages/home/plus_home_controller.h"
#include "pages/home/plus_home_page.h"
#include "pages/local/local_book_page.h"
#include "pages/mine/mine_controller.h"
#include "pages/mine/mine_page.h"
#include "pages/shelf/shelf_page.h"
#include "platform/services.h"

namespace {
// Awaits the load and drops its list, which leaves a task without a result to run detached.
QCoro::Task<> ignoreTabs(QCoro::Task<QList<ApplicationVO>> load) { co_await std::move(load); }
}  // namespace

QWidget* ApplicationTabFactory::makePage(const ApplicationVO& tab) const {
  switch (tab.pageType()) {
    case ApplicationPageType::home:
      return new PlusHomePage(platform::Services::findOrMake<PlusHomeController>(), tab.page.vwChannelVOS, [] {
        // Looked up at the time of the pull rather than captured, so a pull that finds no shell
        // does nothing.
        if (auto* shell = platform::Services::tryFind<ApplicationController>())
          detached(ignoreTabs(shell->loadData()), QStringLiteral("home pull-down"));
      });
    case ApplicationPageType::local:
      // The shell's binding has registered the local shelf's controller.
      return new LocalBookPage(platform::Services::find<LocalbookController>(), tab.page.importPageConfig);
    case ApplicationPageType::shelf:
      return new ShelfPage(collectionService_, userService_);
    // A record without a page type lands here too, as pageType() then gives 0.
    default:
      return new MinePage(platform::Services::find<MineController>(), userService_, purchaseService_, configService_,
                          &shell_, tab.page.myPageConfig, tab.item.badge);
  }
}
