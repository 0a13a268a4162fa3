#pragma once
// A started sample service with calls shaped like the client's (GET query,
// POST JSON body, "token" header), and a checker of the JSON types of records.

#include "catalogue.h"
#include "sample_service.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace sample_test {

using json = nlohmann::json;

// Errors of `value` against `schema`: an object schema maps each key to a type
// ("text", "integer", "boolean", "object", "any", "list<text>", "list<integer>";
// a trailing "?" also allows null), to a nested object schema, or to a list of
// one schema for a list of such records. Every key of the schema must be there.
std::vector<std::string> typeErrors(const json& value, const json& schema, const std::string& where = "data");

class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(service.start()); }

  httplib::Result get(const std::string& pathAndQuery, const std::string& token = "",
                      const std::string& listener = "api0");
  httplib::Result post(const std::string& path, const json& body, const std::string& token = "",
                       const httplib::Headers& extra = {});
  // The parsed envelope of an answer that came with HTTP 200.
  static json envelope(const httplib::Result& result);
  json getData(const std::string& pathAndQuery, const std::string& token = "") {
    return envelope(get(pathAndQuery, token))["data"];
  }
  json postData(const std::string& path, const json& body, const std::string& token = "") {
    return envelope(post(path, body, token))["data"];
  }

  // Signs in through "portal/mobileLogin" with the encrypted phone number and password.
  std::string signIn(const std::string& mobile = sample::ids::kUserMobile,
                     const std::string& password = sample::ids::kUserPassword);
  json profile(const std::string& token) { return postData("/portal/getUserInfo", nullptr, token); }
  std::string encrypted(const std::string& text) const { return service.encrypt(text); }
  // The lock icon of a chapter in the book's detail as the token's user sees it.
  int lockIcon(const std::string& bookId, const std::string& chapterId, const std::string& token = "");

  sample::SampleService service;
};

// The records of the API, as the client decodes them.
namespace records {
json dict();
json classPage();
json classPageResponse();
json chapterInfo(bool sizes = false);
json bookDetail(bool sizes = false);
json chapterFile();
json qvUser();
json comment();
json messageSubject();
}  // namespace records

}  // namespace sample_test
