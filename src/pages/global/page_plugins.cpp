#include "pages/global/page_plugins.h"

#include "common/routers/app_bindings.h"
#include "common/routers/app_pages.h"
#include "common/services/user_service.h"
#include "pages/application/application_controller.h"
#include "pages/application/application_page.h"
#include "pages/application/application_tab_factory.h"
#include "pages/download/download_controller.h"
#include "pages/download/download_pages_hook.h"
#include "pages/download/download_select_page.h"
#include "pages/global/page_details_opener.h"
#include "pages/home/plus_home_controller.h"
#include "pages/local/localbook_controller.h"
#include "pages/mine/mine_controller.h"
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
  DownloadBinding::lazyController<DownloadController>([] { return std::make_unique<DownloadController>(); });
  AppPages::setPageBuilder(AppRoutes::download, [](const platform::Route& route) {
    auto& controller = platform::Services::find<DownloadController>();
    controller.analysisArguments(route.arguments());
    return new DownloadSelectPage(&controller);
  });
  DownloadPagesHook::install();
  DetailsOpener::install(std::make_unique<PageDetailsOpener>());
}
