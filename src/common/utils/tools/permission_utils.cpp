#include "common/utils/tools/permission_utils.h"

#include "common/services/config_service.h"
#include "platform/services.h"

int PermissionUtils::networkStatus() {
  const ConfigService* config = platform::Services::tryFind<ConfigService>();
  if (!config) return kOnline;
  const auto& results = config->connectivity().results();
  return results && results->contains(platform::ConnectivityResult::none) ? kOffline : kOnline;
}
