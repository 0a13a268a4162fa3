#include "canned.h"

#include "api.h"

namespace sample::canned {
namespace {

using api::json;

void flip(json& value) {
  if (value.is_structured()) {
    for (auto& item : value) flip(item);
  } else if (value.is_string()) {
    value = 1;
  } else if (!value.is_null()) {
    value = value.dump();
  }
}

// Bodies that are no JSON object pass unchanged: there is nothing to rewrite.
AnswerFilter rewrite(std::function<void(json&)> change) {
  return [change](const std::string& body) {
    json envelope = json::parse(body, nullptr, false);
    if (!envelope.is_object()) return body;
    change(envelope);
    return envelope.dump();
  };
}

}  // namespace

const std::vector<int>& businessCodes() {
  static const std::vector<int> codes{200, 401, 500, 501, 600, 801, 802};
  return codes;
}

CannedAnswer envelope(int code, const std::string& dataJson) {
  return {200, "application/json; charset=utf-8", SampleService::envelope(code, api::messageOf(code), dataJson)};
}

CannedAnswer code(int code) { return envelope(code, ""); }

CannedAnswer noData() { return {200, "application/json; charset=utf-8", R"({"code":200,"message":"success"})"}; }

CannedAnswer jsonArray() { return {200, "application/json; charset=utf-8", R"([{"code":200}])"}; }

CannedAnswer plainText() { return {200, "text/plain; charset=utf-8", "service temporarily unavailable"}; }

CannedAnswer emptyBody() { return {200, "application/json; charset=utf-8", ""}; }

AnswerFilter wrongTypes() {
  return rewrite([](json& envelope) {
    if (envelope.contains("data")) flip(envelope["data"]);
  });
}

AnswerFilter withCode(int code) {
  return rewrite([code](json& envelope) {
    envelope["code"] = code;
    envelope["message"] = api::messageOf(code);
  });
}

}  // namespace sample::canned
