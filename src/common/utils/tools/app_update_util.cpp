#include "common/utils/tools/app_update_util.h"

#include "build_settings.h"
#include "common/services/config_service.h"
#include "common/services/storage_service.h"
#include "common/utils/tools/overlay_manager.h"
#include "common/utils/tools/tips.h"
#include "common/values/web_address.h"
#include "common/widgets/update_app_pop_widget.h"
#include "data/entities/check_update_response.h"
#include "data/repositories/app_repository.h"
#include "platform/logger.h"
#include "platform/services.h"
#include "platform/url_opener.h"

#include <QCoreApplication>
#include <QUrl>

#include <exception>

AppUpdateUtil& AppUpdateUtil::instance() {
  static AppUpdateUtil util;
  return util;
}

bool AppUpdateUtil::isNewer(const QString& offered, const QString& installed) {
  return QString::compare(offered, installed, Qt::CaseSensitive) > 0;
}

std::optional<UpdateOffer> AppUpdateUtil::offerOf(const CheckUpdateResponse& answer, const QString& installed,
                                                  const QString& skipped) {
  if (!answer.updateVersion) return std::nullopt;
  const QString& version = *answer.updateVersion;
  if (!isNewer(version, installed) || version == skipped) return std::nullopt;
  if (!answer.updateTitle || !answer.updateUrl) return std::nullopt;
  return UpdateOffer{version, *answer.updateTitle, *answer.updateUrl, answer.mustBeInstalled()};
}

QCoro::Task<> AppUpdateUtil::run() {
  running_ = true;
  struct Done {
    bool& running;
    ~Done() { running = false; }
  } done{running_};
  std::optional<CheckUpdateResponse> answer;
  try {
    CheckUpdateResponse received = co_await AppRepository::checkUpdate();
    answer = std::move(received);
  } catch (const std::exception& failure) {
    // Nothing to tell the user: the check simply waits for the next run.
    logger().info(QStringLiteral("update check: ") + QString::fromUtf8(failure.what()));
    co_return;
  }
  if (!answer->updateVersion) co_return;
  // The service may have gone while the answer was on its way (the run ending).
  auto* config = platform::Services::tryFind<ConfigService>();
  if (!config) co_return;
  config->device().deviceNumber = answer->deviceNumber;
  const QString installed = config->version().isEmpty() ? QStringLiteral("-") : config->version();
  const std::optional<UpdateOffer> offer =
      offerOf(*answer, installed, StorageService::to().getString(StorageKeys::kUpgradeSkipVersion));
  if (!offer) co_return;
  OverlayManager::injectOverlay(new UpdateAppPopWidget(offer->title, offer->version, offer->url, offer->forced),
                                OverlayKey::clean);
}

QString Update::channel() { return QString::fromUtf8(build_settings::kUpdateChannel); }

bool Update::update(const QString& url, const QString& channel) {
  if (channel == QLatin1String("ios")) {
    Tips::tip(QStringLiteral("提示"), QStringLiteral("请到 app store 升级"));
  } else if (channel == QLatin1String("google play")) {
    Tips::tip(QStringLiteral("提示"), QStringLiteral("请到 google play 升级"));
  } else if (channel == QLatin1String("web")) {
    const std::optional<QUrl> address = webAddress(url);
    if (!address || !platform::UrlOpener::instance().open(*address)) {
      logger().error(QStringLiteral("Could not launch ") + url);
      return false;
    }
  }
  return true;
}
