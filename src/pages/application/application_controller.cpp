#include "pages/application/application_controller.h"

#include "common/services/config_service.h"
#include "common/services/message_service.h"
#include "common/services/user_service.h"
#include "common/utils/tools/app_update_util.h"
#include "common/utils/tools/detached.h"
#include "common/utils/tools/permission_utils.h"
#include "common/utils/tools/receive_sharing.h"
#include "common/utils/tools/tips.h"
#include "data/repositories/home_repository.h"
#include "data/repositories/site_message_repository.h"
#include "pages/global/global_sync.h"
#include "pages/local/localbook_controller.h"
#include "platform/clock.h"
#include "platform/logger.h"
#include "platform/services.h"

#include <QCoreApplication>
#include <QCoro/QCoroAsyncGenerator>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <exception>

ApplicationController::ApplicationController(UserService& userService, ConfigService& configService,
                                             MessageService& messageService, QObject* parent)
    : QObject(parent), userService_(userService), configService_(configService), messageService_(messageService) {}

ApplicationController::~ApplicationController() = default;

bool ApplicationController::isRetrying() const { return retry_ && retry_->isActive(); }

void ApplicationController::start() {
  if (started_) return;
  started_ = true;
  run();
}

QCoro::Task<int> ApplicationController::load() {
  const QPointer<ApplicationController> self(this);
  QList<ApplicationVO> tabs;
  bool ok = true;
  try {
    tabs = co_await loadData();
  } catch (const std::exception& error) {
    ok = false;
    logger().debug(QStringLiteral("page configuration failed: ") + QString::fromUtf8(error.what()));
  }
  // Any failure, and a configuration without a single tab, shows the error face and
  // is tried again: only the offline case is told apart.
  if (!ok || tabs.isEmpty()) co_return PermissionUtils::networkStatus() == PermissionUtils::kOffline ? offline : failed;
  if (self) {
    handleIncomingLinks(tabs);
    detached(handlePullMessage(), QStringLiteral("message pull"));
  }
  co_return loaded;
}

void ApplicationController::run() {
  // One request at a time: a tick while one is out would only add another beside
  // it, and a slow or oversized answer would have them pile up second by second.
  if (loading_) return;
  loading_ = true;
  [](QPointer<ApplicationController> self) -> QCoro::Task<> {
    const int state = co_await self->load();
    if (!self) co_return;
    self->loading_ = false;
    self->answered(state);
  }(this);
}

void ApplicationController::answered(int state) {
  // Once loaded the shell stays so: a slower run that failed changes nothing.
  if (loadState_.value() == loaded) return;
  loadState_.set(state);
  if (state == loaded) {
    if (retry_) retry_->stop();
    consentCheck();
  } else if (!isRetrying()) {
    if (!retry_) {
      retry_ = new QTimer(this);
      connect(retry_, &QTimer::timeout, this, &ApplicationController::run);
    }
    retry_->start(platform::Clock::timerMs(kRetryMs));
  }
}

void ApplicationController::consentCheck() {
  if (consentChecked_) return;
  consentChecked_ = true;
  if (configService_.isFirstOpen()) {
    consentAsked_.set(true);
  } else {
    agreed();
  }
}

void ApplicationController::agreed() {
  consentAsked_.set(false);
  // The check runs on by itself; nobody waits for it.
  QTimer::singleShot(platform::Clock::timerMs(kUpdateCheckDelayMs), this,
                     [] { detached(AppUpdateUtil::instance().run(), QStringLiteral("update check")); });
  GlobalSync::agreeProtocolAfterInit();
  detached(configService_.saveAlreadyOpen(), QStringLiteral("first launch mark"));
}

ApplicationVO ApplicationController::tabFor(const VwPageVO& page) const {
  ApplicationVO tab;
  tab.page = page;
  tab.item.title = page.pageName.value_or(QString());
  tab.item.needLogin = page.needLogin == 1;
  switch (tab.pageType()) {
    case ApplicationPageType::home:
      tab.item.icon = QStringLiteral("home_outlined");
      tab.item.activeIcon = QStringLiteral("home");
      break;
    case ApplicationPageType::local:
      tab.item.icon = QStringLiteral("archive_outlined");
      tab.item.activeIcon = QStringLiteral("archive");
      break;
    case ApplicationPageType::shelf:
      tab.item.icon = QStringLiteral("favorite_border");
      tab.item.activeIcon = QStringLiteral("favorite");
      break;
    default:
      tab.item.icon = QStringLiteral("person_outline");
      tab.item.activeIcon = QStringLiteral("person");
      // The server turns the paid parts, messages among them, off with ifPaid 0. The count is
      // the message service's: every badge made for the tab, now or after a rebuild, shows it.
      if (page.myPageConfig.ifPaid != 0) tab.item.badge = &messageService_.unreadNum();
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
  for (const VwPageVO& page : config.vwPageVOS) built.append(tabFor(page));
  tabs_ = built;
  co_return built;
}

void ApplicationController::handleIncomingLinks(const QList<ApplicationVO>& tabs) {
  const auto local = std::find_if(tabs.begin(), tabs.end(),
                                  [](const auto& tab) { return tab.pageType() == ApplicationPageType::local; });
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
  // A path named on the command line may be a folder, or gone: it makes no book.
  QStringList refused;
  files.removeIf([&refused](const MyFile& file) {
    const QFileInfo info(file.path);
    if (info.isFile()) return false;
    refused << file.name + (info.exists() ? QStringLiteral(" 不是文件") : QStringLiteral(" 不存在"));
    return true;
  });
  if (!refused.isEmpty()) {
    logger().info(QStringLiteral("opened files not imported: ") + refused.join(QStringLiteral(", ")));
    Tips::tip(QStringLiteral("无法导入"), refused.join(QLatin1Char('\n')));
  }
  if (files.isEmpty()) co_return;
  const QPointer<ApplicationController> self(this);
  auto& localbook = platform::Services::find<LocalbookController>();
  const bool allowed = co_await localbook.verifyImportBookPermissions(std::move(config));
  if (!self || !allowed) co_return;
  detached(platform::Services::find<LocalbookController>().importBook(std::move(files)), QStringLiteral("import"));
  handleJumpToPage(ApplicationPageType::local);
}

void ApplicationController::handleJumpToPage(int pageType) {
  if (loadState_.value() != loaded) return;
  const auto found =
      std::find_if(tabs_.begin(), tabs_.end(), [pageType](const auto& tab) { return tab.pageType() == pageType; });
  currentTab_.set(found == tabs_.end() ? 0 : int(found - tabs_.begin()));
}

platform::ObservableInt* ApplicationController::badge() const {
  // The first tab with a badge: the mine tab, whatever type above 3 the server gave it.
  for (const ApplicationVO& tab : tabs_) {
    if (tab.item.badge) return tab.item.badge;
  }
  return nullptr;
}

QCoro::Task<> ApplicationController::handlePullMessage() {
  if (!userService_.isLogin() || !badge()) co_return;
  const QPointer<ApplicationController> self(this);
  QCoro::AsyncGenerator<int> counts = SiteMessageRepository::pullMessage();
  QCORO_FOREACH(int count, counts) {
    if (!self) co_return;
    notifyMessage(count);
  }
}

void ApplicationController::notifyMessage(int count) {
  if (badge()) messageService_.setUnreadNum(count);
}
