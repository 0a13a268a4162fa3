/*
 * Builds the parameters of two catalogue calls and sends them through ProxyInterfaceService, so
 * both can be answered from its store. The page configuration is described by ClientFacts, which
 * must be running, while a subject's page is described by the caller's JSON text and call name.
 */
#include "data/repositories/home_repository.h"

#include "data/repositories/answer.h"
#include "data/repositories/client_facts.h"
#include "data/service/api/proxy_interface_service.h"

#include <stdexcept>

namespace {
const QString kPageConfig = QStringLiteral("portal/pageConfig");
}  // namespace

QCoro::Task<PageConfigResponse> HomeRepository::pageConfig() {
  const ClientFacts& config = ClientFacts::find();
  PageConfigRequest request;
  // Before consent the machine is not described yet: an empty id, never a bare key.
  request.mobileId = config.device().mobileId.value_or(QString());
  request.channelId = QStringLiteral("web");
  // An empty version is sent as "-", so the field is never blank.
  request.version = config.version().isEmpty() ? QStringLiteral("-") : config.version();
  const ResponseInfo info = co_await ProxyInterfaceService::online(kPageConfig, request.toJson());
  co_return answer::record<PageConfigResponse>(info, kPageConfig);
}

QCoro::Task<ClassPageResponse> HomeRepository::request(qint64 pageNum, QString callName, QString callParam,
                                                       qint64 clientCacheType, QString httpMethod, qint64 pageSize) {
  // With exceptions switched off, malformed text parses to a discarded value. That is not an
  // object either, so the one test below catches broken text as well as valid JSON such as an
  // array.
  wire::Json parameters = wire::Json::parse(callParam.toStdString(), nullptr, false);
  if (!parameters.is_object())
    throw std::invalid_argument("callParam of " + callName.toStdString() + " is not a JSON object");
  // An ordered object: keys already there keep their place.
  parameters["pageNum"] = pageNum;
  // The arguments win over callParam: a pageSize of 50 in the text goes out as 20 when pageSize is
  // 20.
  parameters["pageSize"] = pageSize;

  const QString path = QStringLiteral("portal/") + callName;
  ResponseInfo info;
  if (clientCacheType == 0) {
    info = co_await ProxyInterfaceService::offline(path, std::move(parameters), httpMethod,
                                                   ProxyInterfaceService::kHomeSubjectLifetimeMs);
  } else {
    info = co_await ProxyInterfaceService::online(path, std::move(parameters), httpMethod);
  }
  co_return answer::record<ClassPageResponse>(info, path);
}
