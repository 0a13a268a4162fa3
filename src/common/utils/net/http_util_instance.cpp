// The one HttpUtil, assembled here because its interceptors reach the services
// (the signed-in user, the domain failover) that sit above the client.

#include "common/utils/net/http_interceptors.h"
#include "common/values/domain_config.h"
#include "data/net/http_util.h"

#include <QCoreApplication>

HttpUtil& HttpUtil::instance() {
  static HttpUtil util;
  return util;
}

HttpUtil::HttpUtil() {
  HttpClientOptions options;
  options.baseUrl = DomainConfig::apiRoot();
  // Lives as long as the application; the manager below it goes with it.
  client_ = new HttpClient(std::move(options), QCoreApplication::instance());
  client_->addInterceptor(std::make_unique<DomainFailoverInterceptor>());
  client_->addInterceptor(std::make_unique<RequestAuthInterceptors>());
  client_->addInterceptor(std::make_unique<ResponseLogInterceptors>());
  client_->addInterceptor(std::make_unique<ResponseErrorInterceptors>());
  client_->addInterceptor(std::make_unique<ResponseDataInterceptors>());
}
