/*
 * Builds the shared HTTP client with its interceptors and hands HttpUtil the function that makes
 * it.
 */
#include "common/utils/net/http_client_assembly.h"

#include "common/utils/net/http_interceptors.h"
#include "common/values/domain_config.h"
#include "data/net/http_util.h"

#include <QCoreApplication>

namespace {
HttpClient* assembled() {
  HttpClientOptions options;
  // Only a starting value: the failover interceptor sets the base again for each request, which is
  // how a switch takes effect.
  options.baseUrl = DomainConfig::apiRoot();
  // Lives as long as the application; the manager below it goes with it.
  auto* client = new HttpClient(std::move(options), QCoreApplication::instance());
  // Goes in ahead of the auth interceptor, whose API host test depends on the base set here.
  client->addInterceptor(std::make_unique<DomainFailoverInterceptor>());
  client->addInterceptor(std::make_unique<RequestAuthInterceptors>());
  client->addInterceptor(std::make_unique<ResponseLogInterceptors>());
  client->addInterceptor(std::make_unique<ResponseErrorInterceptors>());
  client->addInterceptor(std::make_unique<ResponseDataInterceptors>());
  return client;
}
}  // namespace

void HttpClientAssembly::install() { HttpUtil::setClientMaker(assembled); }
