#include "pages/application/application_page.h"

#include "common/services/config_service.h"
#include "common/services/user_service.h"
#include "common/utils/tools/app_update_util.h"
#include "common/utils/tools/detached.h"
#include "common/utils/tools/permission_utils.h"
#include "common/values/logger.h"
#include "common/widgets/agree_protocol_view.h"
#include "common/widgets/application_bottom_bar_page.h"
#include "common/widgets/lottie_face.h"
#include "pages/application/application_controller.h"
#include "pages/global/global_sync.h"
#include "platform/clock.h"
#include "platform/services.h"

#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace {

QWidget* centredFace(const QString& name, const LottieFaceSpec& spec) {
  auto* page = new QWidget;
  page->setObjectName(name);
  auto* column = new QVBoxLayout(page);
  column->addWidget(LottieFaces::create(spec, page), 0, Qt::AlignCenter);
  return page;
}

}  // namespace

ApplicationPage::ApplicationPage(QWidget* parent)
    : QWidget(parent),
      controller_(platform::Services::find<ApplicationController>()),
      stack_(new QStackedLayout(this)) {
  setObjectName(QStringLiteral("ApplicationPage"));
  rebuild();
  run();
}

ApplicationPage::~ApplicationPage() = default;

bool ApplicationPage::isRetrying() const { return retry_ && retry_->isActive(); }

QCoro::Task<int> ApplicationPage::load() {
  const QPointer<ApplicationPage> self(this);
  QList<ApplicationVO> tabs;
  bool ok = true;
  try {
    tabs = co_await controller_.loadData();
  } catch (const std::exception& error) {
    ok = false;
    logger().debug(QStringLiteral("page configuration failed: ") + QString::fromUtf8(error.what()));
  }
  // Any failure, and a configuration without a single tab, shows the error face and
  // is tried again: only the offline case is told apart.
  if (!ok || tabs.isEmpty()) co_return PermissionUtils::networkStatus() == PermissionUtils::kOffline ? offline : failed;
  if (self) {
    controller_.handleIncomingLinks(tabs);
    detached(controller_.handlePullMessage(), QStringLiteral("message pull"));
  }
  co_return loaded;
}

void ApplicationPage::run() {
  // Each run stands alone: a slow request does not hold up the next tick.
  [](QPointer<ApplicationPage> self) -> QCoro::Task<> {
    const int state = co_await self->load();
    if (self) self->answered(state);
  }(this);
}

void ApplicationPage::answered(int state) {
  // Once loaded the page stays so: a slower run that failed changes nothing.
  if (loadState_ == loaded) return;
  if (state != loadState_) {
    loadState_ = state;
    rebuild();
    emit loadStateChanged(loadState_);
  }
  if (loadState_ == loaded) {
    if (retry_) retry_->stop();
    consentCheck();
  } else if (!isRetrying()) {
    if (!retry_) {
      retry_ = new QTimer(this);
      connect(retry_, &QTimer::timeout, this, &ApplicationPage::run);
    }
    retry_->start(platform::Clock::timerMs(kRetryMs));
  }
}

void ApplicationPage::rebuild() {
  QWidget* next = nullptr;
  const QList<ApplicationVO>& tabs = controller_.tabs();
  if (loadState_ == loaded && !tabs.isEmpty()) {
    QList<ApplicationBottomNavigationItem> items;
    QList<QWidget*> pages;
    for (const ApplicationVO& tab : tabs) {
      items.append(tab.item);
      pages.append(tab.makeView());
    }
    next = new ApplicationBottomBarPage(items, controller_.pageController(), pages,
                                        [] { return UserService::to().isLogin(); });
  } else if (loadState_ == offline || loadState_ == failed) {
    next = centredFace(QStringLiteral("ApplicationError"), {QStringLiteral("new_work_error.json"), 200, 0, true});
  } else {
    next =
        centredFace(QStringLiteral("ApplicationLoading"), {QStringLiteral("page_loading_anim.json"), 150, 150, true});
  }
  stack_->addWidget(next);
  stack_->setCurrentWidget(next);
  if (content_) content_->deleteLater();
  content_ = next;
}

void ApplicationPage::consentCheck() {
  if (consentChecked_) return;
  consentChecked_ = true;
  if (!ConfigService::to().isFirstOpen()) {
    agreed();
    return;
  }
  // After the frame that shows the tabs.
  QTimer::singleShot(0, this, [this] {
    detached(AgreeProtocolView::dialog(this,
                                       [self = QPointer<ApplicationPage>(this)] {
                                         if (self) self->agreed();
                                       }),
             QStringLiteral("consent dialog"));
  });
}

void ApplicationPage::agreed() {
  // The check runs on by itself; nobody waits for it.
  QTimer::singleShot(platform::Clock::timerMs(kUpdateCheckDelayMs), this,
                     [] { detached(AppUpdateUtil::instance().run(), QStringLiteral("update check")); });
  GlobalSync::agreeProtocolAfterInit();
  detached(ConfigService::to().saveAlreadyOpen(), QStringLiteral("first launch mark"));
}
