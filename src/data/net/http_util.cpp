/*
 * Sends GET and POST requests through one shared client and unwraps each response into its
 * envelope. The client comes from a maker function that must be stored before the first instance()
 * call, since that call runs the maker and keeps its result. Both verbs put the tip list into the
 * request's options, await the send and take the envelope out; an exception from the send passes
 * straight through to the caller.
 */
#include "data/net/http_util.h"

#include <stdexcept>

namespace {
// A function-local static is built on first use, so a maker can be stored at any point of
// start-up, whatever the order of static initialisation.
std::function<HttpClient*()>& clientMaker() {
  static std::function<HttpClient*()> make;
  return make;
}

HttpClient* madeClient() {
  if (!clientMaker()) throw std::logic_error("no HTTP client has been assembled: HttpUtil::setClientMaker first");
  return clientMaker()();
}
}  // namespace

HttpUtil& HttpUtil::instance() {
  // If madeClient() throws, the static stays unmade and the next call tries again.
  static HttpUtil util(madeClient());
  return util;
}

void HttpUtil::setClientMaker(std::function<HttpClient*()> make) { clientMaker() = std::move(make); }

HttpOptions HttpUtil::withTips(std::optional<HttpOptions> options, QList<ErrorEntity> tipUseErrors) {
  HttpOptions made = options ? std::move(*options) : HttpOptions{};
  if (!made.extra) made.extra.emplace();
  // Replaces a tip list already in the caller's options, even when the one passed is empty.
  made.extra->tipUseErrors = std::move(tipUseErrors);
  return made;
}

QCoro::Task<ResponseInfo> HttpUtil::get(QString path, wire::Json queryParameters, std::optional<HttpOptions> options,
                                        QList<ErrorEntity> tipUseErrors) {
  HttpRequest request = client_->request("GET", std::move(path), withTips(std::move(options), std::move(tipUseErrors)));
  request.queryParameters = std::move(queryParameters);
  HttpResponse response = co_await client_->send(std::move(request));
  co_return envelopeOf(std::move(response));
}

QCoro::Task<ResponseInfo> HttpUtil::post(QString path, std::optional<wire::Json> data,
                                         std::optional<HttpOptions> options, QList<ErrorEntity> tipUseErrors) {
  HttpRequest request =
      client_->request("POST", std::move(path), withTips(std::move(options), std::move(tipUseErrors)));
  request.data = std::move(data);
  HttpResponse response = co_await client_->send(std::move(request));
  co_return envelopeOf(std::move(response));
}

ResponseInfo HttpUtil::envelopeOf(HttpResponse&& response) {
  // The last interceptor always sets it; without one, no code makes it no success.
  if (!response.envelope) return {};
  return std::move(*response.envelope);
}
