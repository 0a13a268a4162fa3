/*
 * Connects the concrete pages to the hooks that the router, the bindings and the shared widgets
 * offer, so that those can open a page without naming its class. Installing only stores callbacks:
 * services, controllers and the navigator are looked up inside them, when a page or controller is
 * really made. Some routes find a controller registered through a binding here, while others make
 * a new one for each opening. The services must therefore be registered before a callback runs.
 */
#include "pages/global/page_plugins.h"

#include "common/routers/app_bindings.h"
#include "common/routers/app_pages.h"
#include "common/services/collection_service.h"
#include "common/services/comment_service.h"
#include "common/services/config_service.h"
#include "common/services/details_service.h"
#include "common/services/message_service.h"
#include "common/services/purchase_service.h"
#include "common/services/storage_service.h"
#include "common/services/user_service.h"
#include "common/utils/player/player_manager.h"
#include "common/utils/tools/detached.h"
#include "common/widgets/my_search_bar.h"
#include "common/widgets/open_container_wrapper.h"
#include "pages/application/application_controller.h"
#include "pages/application/application_page.h"
#include "pages/application/application_tab_factory.h"
#include "pages/browse/browse_controller.h"
#include "pages/browse/browse_page.h"
#include "pages/classify/classify_controller.h"
#include "pages/classify/classify_page.h"
#include "pages/comic/controller/comic_read_controller.h"
#include "pages/comic/read_page.h"
#include "pages/comment/comment_plugins.h"
#include "pages/details/details_controller.h"
#include "pages/details/details_page.h"
#include "pages/download/download_book_view.h"
#include "pages/download/download_controller.h"
#include "pages/download/download_select_page.h"
#include "pages/global/page_hosts.h"
#include "pages/home/plus_home_controller.h"
#include "pages/local/localbook_controller.h"
#include "pages/login/login_controller.h"
#include "pages/login/login_page.h"
#include "pages/message/message_plugins.h"
#include "pages/mine/history_page_widget.h"
#include "pages/mine/mine_controller.h"
#include "pages/mine/payment_order_widget.h"
#include "pages/mine/store_openers.h"
#include "pages/mine/user_menu.h"
#include "pages/player/follow_along_bridge.h"
#include "pages/player/mini_player.h"
#include "pages/player/player_page.h"
#include "pages/purchase/purchase_resources_widget.h"
#include "pages/scout/comic_search_page.h"
#include "pages/text/read_book_page.h"
#include "platform/navigator.h"
#include "platform/services.h"

// Both jobs are detached, so the sign-in waits for neither. The callbacks capture nothing, so they
// cannot hold on to a controller or service that has since gone.
LoginController::CatchUps PagePlugins::signInCatchUps() {
  return {.pullMessages =
              [] {
                if (auto* shell = platform::Services::tryFind<ApplicationController>())
                  detached(shell->handlePullMessage(), QStringLiteral("message pull"));
              },
          .loadShelfIds =
              [] {
                if (auto* collection = platform::Services::tryFind<CollectionService>())
                  detached(collection->obtainUserCollectsBookIds(), QStringLiteral("shelf ids"));
              }};
}

void PagePlugins::install() {
  // One flag for the whole process: a second root view finds the hooks already set and leaves them
  // alone. It has to be tested before the first hook below.
  static bool installed = false;
  if (installed) return;
  installed = true;

  AppPages::setPageBuilder(AppRoutes::application, [](const platform::Route&) {
    // The reference names the service itself, not something local to this builder, so the login
    // check handed to the page can still use it after the builder returns. The service has to
    // outlive the page.
    UserService& user = UserService::to();
    auto& shell = platform::Services::find<ApplicationController>();
    // A local value, copied into the page's tab callback below: a capture by reference would
    // dangle as soon as this builder returns.
    const ApplicationTabFactory tabs(user, PurchaseService::instance(), ConfigService::to(), CollectionService::to(),
                                     shell);
    return new ApplicationPage(
        shell, [tabs](const ApplicationVO& tab) { return tabs.makePage(tab); }, [&user] { return user.isLogin(); });
  });
  ApplicationBinding::lazyController<ApplicationController>([] {
    // The services are fetched when the factory runs, not when it is registered, so the
    // registration itself needs none of them.
    return std::make_unique<ApplicationController>(UserService::to(), ConfigService::to(), MessageService::to());
  });
  ApplicationBinding::lazyController<LocalbookController>([] {
    return std::make_unique<LocalbookController>(UserService::to(), CollectionService::to(), StorageService::to());
  });
  ApplicationBinding::lazyController<PlusHomeController>([] { return std::make_unique<PlusHomeController>(); });
  ApplicationBinding::lazyController<MineController>(
      [] { return std::make_unique<MineController>(UserService::to()); });
  AppPages::setPageBuilder(AppRoutes::readBook, [](const platform::Route& route) {
    // Looked up for each opening, since the root view sets the root navigator only after this
    // installation. With no navigator the reader is given a 375x812 page size instead of an empty
    // one.
    const platform::Navigator* navigator = platform::Navigator::root();
    return new ReadBookPage(route.arguments(), navigator ? navigator->size() : QSize(375, 812), makePageHost());
  });
  DownloadBinding::lazyController<DownloadController>(
      [] { return std::make_unique<DownloadController>(PurchaseService::instance()); });
  AppPages::setPageBuilder(AppRoutes::download, [](const platform::Route& route) {
    auto& controller = platform::Services::find<DownloadController>();
    // The route's arguments go in before the page is made, so the page's constructor already meets
    // a controller prepared for this opening.
    controller.analysisArguments(route.arguments());
    return new DownloadSelectPage(&controller, UserService::to(), PurchaseService::instance());
  });
  StoreOpeners::setDownloadRecords(&DownloadBookView::open);
  ReadPage::install();

  AppPages::setPageBuilder(AppRoutes::player, [](const platform::Route&) {
    return new PlayerPage(PlayerManager::getInstance(), DetailsService::to(), makePageHost());
  });
  // The audio handler is asked for when a mini player is made, not here: this runs while the root
  // view is still being built, before the shell can start the audio service.
  PlayerManager::setMiniPlayerFactory([] { return makeMiniPlayer(PlayerManager::getInstance().audioHandler()); });
  // Each call makes a new bridge for the given reader controller and passes its ownership to the
  // caller.
  AudioPageBridge::setFactory(
      [](ReadBookController* controller) { return std::make_unique<ListeningPageBridge>(controller); });

  AppPages::setPageBuilder(AppRoutes::signIn, [](const platform::Route&) {
    return new LoginPage(platform::Services::find<LoginController>());
  });
  // Registering this after the page builder that looks it up does no harm, because the builder
  // runs only when the route is opened.
  LoginBinding::lazyController<LoginController>(
      [] { return std::make_unique<LoginController>(UserService::to(), signInCatchUps()); });
  // Chapters refused before the sign-in open now.
  LoginController::setReaderReload([] {
    // With no comic reader registered there is nothing to reload, so the sign-in goes on without
    // it.
    if (auto* reader = platform::Services::tryFind<ComicReadController>()) reader->loadData();
  });
  // A new widget for each call; nothing here keeps a pointer to it, and the same holds for the
  // orders page.
  UserMenu::setHistoryPage([] { return new HistoryPageWidget; });
  UserMenu::setOrdersPage([] { return new PaymentOrderWidget; });

  BrowseBinding::lazyController<BrowseController>([] { return std::make_unique<BrowseController>(); });
  AppPages::setPageBuilder(AppRoutes::web, [](const platform::Route& route) {
    auto& controller = platform::Services::find<BrowseController>();
    // As with downloads, the shared controller takes this route's arguments before the page that
    // shows it exists.
    controller.onInit(route.arguments());
    return new BrowsePage(controller);
  });
  MySearchBar::setSearchOpener([](QWidget* context) { ComicSearchPage::open(context); });
  // Each opening owns its controller: "/classify" can stand twice on the stack (a style tag
  // of a details page opened from the grid), and the two must not share filters.
  AppPages::setPageBuilder(AppRoutes::classify, [](const platform::Route& route) {
    // The page receives the only pointer to this controller; no service lookup can reach it.
    return new ClassifyPage(new ClassifyController(route.arguments()));
  });
  OpenContainerWrapper::setDetailsPageFactory([](const QString& bookId, const QString& cover) -> QWidget* {
    DetailsService& details = DetailsService::to();
    // A new controller for each opened book, over services that all details pages share. The page
    // is given the details service as well as the controller.
    return new DetailsPage(new DetailsController(details, CommentService::to(), UserService::to(), bookId, cover),
                           details);
  });
  CommentPlugins::install();
  MessagePlugins::install();
}
