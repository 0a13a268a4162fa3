/*
 * Hands the updater's task to the detached runner under a name.
 */
#include "pages/global/update_check.h"

#include "common/utils/tools/app_update_util.h"
#include "common/utils/tools/detached.h"

void UpdateCheck::start() { detached(AppUpdateUtil::instance().run(), QStringLiteral("update check")); }
