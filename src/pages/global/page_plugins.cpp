#include "pages/global/page_plugins.h"

#include "common/routers/app_bindings.h"
#include "common/routers/app_pages.h"
#include "common/widgets/my_search_bar.h"
#include "common/widgets/open_container_wrapper.h"
#include "pages/application/application_controller.h"
#include "pages/application/application_page.h"
#include "pages/browse/browse_controller.h"
#include "pages/browse/browse_page.h"
#include "pages/classify/classify_controller.h"
#include "pages/classify/classify_page.h"
#include "pages/details/details_page.h"
#include "pages/home/plus_home_controller.h"
#include "pages/local/localbook_controller.h"
#include "pages/mine/mine_controller.h"
#include "pages/scout/comic_search_page.h"

void PagePlugins::install() {
  static bool installed = false;
  if (installed) return;
  installed = true;

  AppPages::setPageBuilder(AppRoutes::application, [](const platform::Route&) { return new ApplicationPage; });
  ApplicationBinding::lazyController<ApplicationController>([] { return std::make_unique<ApplicationController>(); });
  ApplicationBinding::lazyController<LocalbookController>([] { return std::make_unique<LocalbookController>(); });
  ApplicationBinding::lazyController<PlusHomeController>([] { return std::make_unique<PlusHomeController>(); });
  ApplicationBinding::lazyController<MineController>([] { return std::make_unique<MineController>(); });

  BrowseBinding::lazyController<BrowseController>([] { return std::make_unique<BrowseController>(); });
  AppPages::setPageBuilder(AppRoutes::web, [](const platform::Route& route) {
    auto& controller = platform::Services::find<BrowseController>();
    controller.onInit(route.arguments());
    return new BrowsePage(controller);
  });
  MySearchBar::setSearchOpener([](QWidget* context) { ComicSearchPage::open(context); });
  // Each opening owns its controller: "/classify" can stand twice on the stack (a style tag
  // of a details page opened from the grid), and the two must not share filters.
  AppPages::setPageBuilder(AppRoutes::classify, [](const platform::Route& route) {
    return new ClassifyPage(new ClassifyController(route.arguments()));
  });
  OpenContainerWrapper::setDetailsPageFactory(
      [](const QString& bookId, const QString& cover) -> QWidget* { return new DetailsPage(bookId, cover); });
}
