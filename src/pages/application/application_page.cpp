#include "pages/application/application_page.h"

#include "common/services/config_service.h"
#include "common/services/user_service.h"
#include "common/utils/tools/app_update_util.h"
#include "common/utils/tools/detached.h"
#include "common/utils/tools/permission_utils.h"
#include "common/values/logger.h"
#include "common/widgets/agree_protocol_view.h"
#include "common/widgets/application_bottom_bar_page.h"
#include "common/widgets/state_stack.h"
#include "pages/application/application_controller.h"
#include "pages/global/global_sync.h"
#include "platform/clock.h"
#include "platform/services.h"

#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace {

StateStack::FaceBuilder named(ViewState state, const QString& name) {
  return [state, name](QWidget* parent) {
    QWidget* face = StateStack::standardFace(state)(parent);
    face->setObjectName(name);
    return face;
  };
}

}  // namespace

ApplicationPage::ApplicationPage(QWidget* parent)
    : QWidget(parent), controller_(platform::Services::find<ApplicationController>()), stack_(new StateStack(this)) {
  setObjectName(QStringLiteral("ApplicationPage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(stack_);
  stack_->setFace(ViewState::loading, named(ViewState::loading, QStringLiteral("ApplicationLoading")));
  stack_->setFace(ViewState::error, named(ViewState::error, QStringLiteral("ApplicationError")));
  stack_->setFace(ViewState::content, [this](QWidget* parent) -> QWidget* {
    QList<ApplicationBottomNavigationItem> items;
    QList<QWidget*> pages;
    for (const ApplicationVO& tab : controller_.tabs()) {
      items.append(tab.item);
      pages.append(tab.makeView());
    }
    return new ApplicationBottomBarPage(
        items, controller_.pageController(), pages, [] { return UserService::to().isLogin(); }, parent);
  });
  rebuild();
  run();
}

QWidget* ApplicationPage::content() const { return stack_->current(); }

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
  switch (loadState_) {
    case loaded:
      stack_->setState(controller_.tabs().isEmpty() ? ViewState::loading : ViewState::content);
      break;
    case offline:
    case failed:
      stack_->setState(ViewState::error);
      break;
    default:
      stack_->setState(ViewState::loading);
      break;
  }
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
