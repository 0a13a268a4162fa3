/*
 * Posts the update check with the device options and no body, then decodes the answer, refusing
 * data that is not an object.
 */
#include "data/repositories/app_repository.h"

#include "data/net/http_util.h"
#include "data/repositories/answer.h"
#include "data/repositories/device_header.h"

namespace {
const QString kCheckUpdate = QStringLiteral("portal/checkUpdate");
}  // namespace

QCoro::Task<CheckUpdateResponse> AppRepository::checkUpdate() {
  const ResponseInfo info = co_await HttpUtil::instance().post(kCheckUpdate, std::nullopt, deviceHeader::options());
  co_return answer::record<CheckUpdateResponse>(info, kCheckUpdate, answer::Data::objectRequired);
}
