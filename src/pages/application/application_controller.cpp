#include "pages/application/application_controller.h"

#include "common/services/user_service.h"
#include "common/utils/tools/detached.h"
#include "common/utils/tools/receive_sharing.h"
#include "data/repositories/home_repository.h"
#include "data/repositories/site_message_repository.h"
#include "pages/home/plus_home_page.h"
#include "pages/local/local_book_page.h"
#include "pages/local/localbook_controller.h"
#include "pages/mine/mine_page.h"
#include "pages/shelf/shelf_page.h"
#include "platform/page_view.h"
#include "platform/services.h"

#include <QCoreApplication>
#include <QCoro/QCoroAsyncGenerator>
#include <QPointer>

namespace {

constexpr qint64 kHome = 1;
constexpr qint64 kLocal = 2;
constexpr qint64 kShelf = 3;

}  // namespace

ApplicationController::ApplicationController(QObject* parent)
    : QObject(parent), pageController_(new platform::PageController(this, 0, true, 1.0)) {}

ApplicationController::~ApplicationController() = default;

ApplicationVO ApplicationController::tabFor(const VwPageVO& page, QObject* owner) {
  ApplicationVO tab;
  tab.page = page;
  tab.item.title = page.pageName.value_or(QString());
  tab.item.needLogin = page.needLogin == 1;
  switch (tab.pageType()) {
    case kHome:
      tab.item.icon = QStringLiteral("home_outlined");
      tab.item.activeIcon = QStringLiteral("home");
      tab.makeView = [channels = page.vwChannelVOS] { return new PlusHomePage(channels); };
      break;
    case kLocal:
      tab.item.icon = QStringLiteral("archive_outlined");
      tab.item.activeIcon = QStringLiteral("archive");
      tab.makeView = [config = page.importPageConfig] { return new LocalBookPage(config); };
      break;
    case kShelf:
      tab.item.icon = QStringLiteral("favorite_border");
      tab.item.activeIcon = QStringLiteral("favorite");
      tab.makeView = [] { return new ShelfPage; };
      break;
    default:
      tab.item.icon = QStringLiteral("person_outline");
      tab.item.activeIcon = QStringLiteral("person");
      // The server turns the paid parts, messages among them, off with ifPaid 0.
      if (page.myPageConfig.ifPaid != 0) tab.item.badge = new platform::ObservableInt(0, owner);
      tab.makeView = [config = page.myPageConfig, badge = tab.item.badge] { return new MinePage(config, badge); };
      break;
  }
  return tab;
}

QCoro::Task<QList<ApplicationVO>> ApplicationController::loadData() {
  // Answered through copies: co_return of a member would move from it.
  if (!tabs_.isEmpty()) {
    QList<ApplicationVO> built = tabs_;
    co_return built;
  }
  const QPointer<ApplicationController> self(this);
  PageConfigResponse config = co_await HomeRepository::pageConfig();
  if (!self) co_return QList<ApplicationVO>();
  if (!tabs_.isEmpty()) {
    QList<ApplicationVO> built = tabs_;
    co_return built;
  }

  for (const VwPageVO& page : config.vwPageVOS) {
    if (!page.pageName) throw PageConfigError("page configuration: a page without pageName");
  }
  QList<ApplicationVO> built;
  for (const VwPageVO& page : config.vwPageVOS) built.append(tabFor(page, this));
  tabs_ = built;
  co_return built;
}

void ApplicationController::handleIncomingLinks(const QList<ApplicationVO>& tabs) {
  const auto local = std::find_if(tabs.begin(), tabs.end(), [](const auto& tab) { return tab.pageType() == kLocal; });
  if (local == tabs.end()) return;
  ReceiveSharing::listen(
      [self = QPointer<ApplicationController>(this), config = local->page.importPageConfig](const QStringList& paths) {
        if (!self || paths.isEmpty()) return;
        QList<MyFile> files;
        for (const QString& path : paths) files.append(MyFile::fromPath(path));
        detached(self->importOpenFiles(files, config), QStringLiteral("import of opened files"));
      });
}

QCoro::Task<> ApplicationController::importOpenFiles(QList<MyFile> files, std::optional<ImportPageConfig> config) {
  const QPointer<ApplicationController> self(this);
  auto& localbook = platform::Services::find<LocalbookController>();
  const bool allowed = co_await localbook.verifyImportBookPermissions(std::move(config));
  if (!self || !allowed) co_return;
  detached(platform::Services::find<LocalbookController>().importBook(std::move(files)), QStringLiteral("import"));
  handleJumpToPage(kLocal);
}

void ApplicationController::handleJumpToPage(int pageType) {
  if (!pageController_->hasClients()) return;
  const auto found =
      std::find_if(tabs_.begin(), tabs_.end(), [pageType](const auto& tab) { return tab.pageType() == pageType; });
  pageController_->jumpToPage(found == tabs_.end() ? 0 : int(found - tabs_.begin()));
}

platform::ObservableInt* ApplicationController::badge() const {
  // The first tab with a badge: the mine tab, whatever type above 3 the server gave it.
  for (const ApplicationVO& tab : tabs_) {
    if (tab.item.badge) return tab.item.badge;
  }
  return nullptr;
}

QCoro::Task<> ApplicationController::handlePullMessage() {
  if (!UserService::to().isLogin() || !badge()) co_return;
  const QPointer<ApplicationController> self(this);
  QCoro::AsyncGenerator<int> counts = SiteMessageRepository::pullMessage();
  QCORO_FOREACH(int count, counts) {
    if (!self) co_return;
    notifyMessage(count);
  }
}

void ApplicationController::notifyMessage(int count) {
  if (platform::ObservableInt* counter = badge()) counter->set(count);
}
