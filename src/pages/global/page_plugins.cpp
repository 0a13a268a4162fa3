#include "pages/global/page_plugins.h"

#include "common/routers/app_bindings.h"
#include "common/routers/app_pages.h"
#include "common/services/user_service.h"
#include "common/utils/player/player_manager.h"
#include "pages/application/application_controller.h"
#include "pages/application/application_page.h"
#include "pages/application/application_tab_factory.h"
#include "pages/comic/read_page.h"
#include "pages/global/page_details_opener.h"
#include "pages/home/plus_home_controller.h"
#include "pages/local/localbook_controller.h"
#include "pages/login/login_controller.h"
#include "pages/login/login_page.h"
#include "pages/mine/history_page_widget.h"
#include "pages/mine/mine_controller.h"
#include "pages/player/mini_player.h"
#include "pages/player/player_page.h"
#include "pages/mine/payment_order_widget.h"
#include "pages/mine/user_menu.h"
#include "pages/purchase/purchase_resources_widget.h"
#include "pages/text/read_book_page.h"
#include "platform/navigator.h"
#include "platform/services.h"

void PagePlugins::install() {
  static bool installed = false;
  if (installed) return;
  installed = true;

  AppPages::setPageBuilder(AppRoutes::application, [](const platform::Route&) {
    return new ApplicationPage(platform::Services::find<ApplicationController>(), &ApplicationTabFactory::makePage,
                               [] { return UserService::to().isLogin(); });
  });
  ApplicationBinding::lazyController<ApplicationController>([] { return std::make_unique<ApplicationController>(); });
  ApplicationBinding::lazyController<LocalbookController>([] { return std::make_unique<LocalbookController>(); });
  ApplicationBinding::lazyController<PlusHomeController>([] { return std::make_unique<PlusHomeController>(); });
  ApplicationBinding::lazyController<MineController>([] { return std::make_unique<MineController>(); });
  AppPages::setPageBuilder(AppRoutes::readBook, [](const platform::Route& route) {
    const platform::Navigator* navigator = platform::Navigator::root();
    return new ReadBookPage(route.arguments(), navigator ? navigator->size() : QSize(375, 812));
  });
  ReadBookPage::registerPopUpParts();
  DetailsOpener::install(std::make_unique<PageDetailsOpener>());
  ReadPage::install();

  AppPages::setPageBuilder(AppRoutes::player,
                           [](const platform::Route&) { return new PlayerPage(PlayerManager::getInstance()); });
  PlayerManager::setMiniPlayerFactory([] { return makeMiniPlayer(PlayerManager::getInstance().audioHandler()); });

  AppPages::setPageBuilder(AppRoutes::signIn, [](const platform::Route&) {
    return new LoginPage(platform::Services::find<LoginController>());
  });
  LoginBinding::lazyController<LoginController>([] { return std::make_unique<LoginController>(); });
  installPurchaseSheet();
  UserMenu::setHistoryPage([] { return new HistoryPageWidget; });
  UserMenu::setOrdersPage([] { return new PaymentOrderWidget; });
}
