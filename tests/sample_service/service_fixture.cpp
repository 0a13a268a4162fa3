/*
 * Carries the calls of the route tests to a running service and checks the shape of what comes
 * back. A call goes out through get or post, envelope turns the answer into JSON, and the helpers
 * for sign-in and lock icons build on that. The record functions return schemas, not data:
 * typeErrors walks a schema and a value side by side and gathers the mismatches as text, so an
 * empty list means that the value fits. Problems with an answer are recorded as test failures
 * rather than thrown, and an empty object stands in for a body that is not a JSON object.
 */
#include "service_fixture.h"

namespace sample_test {
namespace {

// A type name that is not known here matches nothing, so a misspelt schema shows up as an error
// instead of passing. Null passes only as "any"; the "?" suffix is dealt with by typeErrors.
bool hasType(const json& v, const std::string& type) {
  if (type == "any") return true;
  if (type == "text") return v.is_string();
  // This looks at how the number is stored, not its value: 5 passes and 5.0 does not.
  if (type == "integer") return v.is_number_integer();
  if (type == "boolean") return v.is_boolean();
  if (type == "object") return v.is_object();
  if (type == "list<text>" || type == "list<integer>") {
    if (!v.is_array()) return false;
    const std::string element = type == "list<text>" ? "text" : "integer";
    // An empty list passes for either element type, since there is no element to object to.
    return std::all_of(v.begin(), v.end(), [&](const json& e) { return hasType(e, element); });
  }
  return false;
}

}  // namespace

// Recurses along the schema and extends `where` on the way down, so an error names its place, such
// as "data.list[0].bookId is missing". Keys that the value has beyond the schema are not reported.
std::vector<std::string> typeErrors(const json& value, const json& schema, const std::string& where) {
  std::vector<std::string> errors;
  if (schema.is_string()) {
    std::string type = schema.get<std::string>();
    const bool nullable = !type.empty() && type.back() == '?';
    // The "?" is cut from a copy: hasType knows only the bare name, while the message below still
    // quotes the full type from the schema.
    if (nullable) type.pop_back();
    if (!(nullable && value.is_null()) && !hasType(value, type))
      errors.push_back(where + " should be " + schema.get<std::string>() + " but is " + value.dump());
  } else if (schema.is_array()) {
    // A wrong container ends this branch with one error, because there is nothing inside to
    // compare.
    if (!value.is_array()) return {where + " should be a list but is " + value.dump()};
    for (size_t i = 0; i < value.size(); ++i) {
      // Each element is checked against the first entry of the schema's list, so that list must
      // hold one schema.
      const auto inner = typeErrors(value[i], schema[0], where + "[" + std::to_string(i) + "]");
      errors.insert(errors.end(), inner.begin(), inner.end());
    }
  } else {
    if (!value.is_object()) return {where + " should be an object but is " + value.dump()};
    for (const auto& [key, type] : schema.items()) {
      // The check has to come before value[key]: the value is const, and reading an absent key
      // from a const object is not allowed.
      if (!value.contains(key)) {
        errors.push_back(where + "." + key + " is missing");
        continue;
      }
      const auto inner = typeErrors(value[key], type, where + "." + key);
      errors.insert(errors.end(), inner.begin(), inner.end());
    }
  }
  return errors;
}

httplib::Result ServiceTest::get(const std::string& pathAndQuery, const std::string& token,
                                 const std::string& listener) {
  httplib::Client c("127.0.0.1", service.port(listener));
  c.set_read_timeout(20);
  httplib::Headers headers;
  // An empty token sends no header at all, which is how a test calls as a visitor who has not
  // signed in.
  if (!token.empty()) headers.emplace("token", token);
  return c.Get(pathAndQuery, headers);
}

httplib::Result ServiceTest::post(const std::string& path, const json& body, const std::string& token,
                                  const httplib::Headers& extra) {
  httplib::Client c("127.0.0.1", service.port("api0"));
  c.set_read_timeout(20);
  httplib::Headers headers = extra;
  if (!token.empty()) headers.emplace("token", token);
  // A null body goes out as zero bytes, not as the JSON text "null".
  return c.Post(path, headers, body.is_null() ? std::string() : body.dump(), "application/json; charset=utf-8");
}

json ServiceTest::envelope(const httplib::Result& result) {
  if (!result) {
    ADD_FAILURE() << "no answer";
    return json::object();
  }
  EXPECT_EQ(result->status, 200);
  // With exceptions off, broken JSON gives a discarded value. It is not an object, so the check
  // below reports the raw body.
  const json body = json::parse(result->body, nullptr, false);
  EXPECT_TRUE(body.is_object()) << result->body;
  // Falling back to an empty object lets callers take ["data"] and get null, where indexing a
  // discarded value would throw.
  return body.is_object() ? body : json::object();
}

// Returns the session token, or an empty string with a recorded failure if the answer has none.
// The phone number and password are encrypted before they are sent.
std::string ServiceTest::signIn(const std::string& mobile, const std::string& password) {
  const json data = postData("/portal/mobileLogin", {{"smsCode", nullptr},
                                                     {"mobile", encrypted(mobile)},
                                                     {"nickname", nullptr},
                                                     {"pwd", encrypted(password)},
                                                     {"loginType", 0}});
  EXPECT_EQ(data.value("result", ""), "0") << data.dump();
  return data.value("token", "");
}

// Fetches the whole book detail and searches its chapters. An unknown chapter records a failure
// and returns -1, a value no caller here expects.
int ServiceTest::lockIcon(const std::string& bookId, const std::string& chapterId, const std::string& token) {
  const json detail = getData("/portal/bookDetail?bookId=" + bookId, token);
  for (const json& c : detail["chapterInfos"])
    if (c["chapterId"] == chapterId) return c["lockIconStatus"].get<int>();
  ADD_FAILURE() << "no chapter " << chapterId;
  return -1;
}

namespace records {

json dict() { return {{"key", "text"}, {"value", "text"}}; }

json classPage() {
  return {{"id", "text"},
          {"cover", "text"},
          {"bookId", "text"},
          {"title", "text"},
          {"styleName", "text"},
          {"updateTo", "text"},
          {"bookStatus", "text"},
          {"bookType", "text"},
          {"recommendation", "text"},
          {"styles", json::array({dict()})}};
}

json classPageResponse() { return {{"total", "text"}, {"title", "text"}, {"list", json::array({classPage()})}}; }

// With `sizes` set, a chapter must have an integer size; without it, null is accepted as well. In
// both cases the key itself must be there.
json chapterInfo(bool sizes) {
  return {{"bookId", "text"},          {"chapterId", "text"},         {"chapterName", "text"},
          {"sort", "integer"},         {"ifFree", "integer"},         {"price", "integer"},
          {"vipPrice", "integer"},     {"lockIconStatus", "integer"}, {"size", sizes ? "integer" : "integer?"},
          {"supportOnline", "integer"}};
}

json bookDetail(bool sizes) {
  return {{"bookId", "text"},
          {"title", "text"},
          {"bookCover", "text"},
          {"bookType", "text"},
          {"total", "integer"},
          {"author", "text"},
          {"styles", "list<text>"},
          {"desc", "text"},
          {"updateDate", "text"},
          {"updateTo", "text"},
          {"price", "integer"},
          {"vipPrice", "integer"},
          {"ifFree", "integer"},
          {"bookStatus", "text"},
          {"turnWay", "integer"},
          {"chapterInfos", json::array({chapterInfo(sizes)})},
          {"styles2", json::array({json{{"styleName", "text"}, {"styleNo", "integer"}}})}};
}

json chapterFile() {
  return {{"url", "text"},      {"sort", "integer"},    {"height", "integer"}, {"width", "integer"},
          {"fileName", "text"}, {"encType", "integer"}, {"size", "integer"},   {"mediaType", "integer"}};
}

// The balance is an integer in this record, whereas the top-up answer gives it as text; the two
// schemas must not be merged.
json qvUser() {
  return {{"id", "integer"},        {"userId", "text"},      {"nickname", "text"},   {"mobile", "text"},
          {"loginTime", "text"},    {"pwd", "text"},         {"balance", "integer"}, {"grade", "text"},
          {"gradeExpTime", "text"}, {"portraitUrl", "text"}, {"createTime", "text"}, {"updateTime", "text"}};
}

json comment() {
  json reply = {{"subjectId", "text"},           {"userId", "text"},          {"nickname", "text"},
                {"portraitUrl", "text"},         {"clickLike", "integer"},    {"boredom", "integer"},
                {"sonNum", "integer"},           {"content", "text"},         {"commentId", "integer"},
                {"parentCommentId", "integer?"}, {"rootId", "integer"},       {"dialogId", "integer"},
                {"createTime", "text"},          {"repliesTotal", "integer"}, {"at", "object?"}};
  // Copied before "replies" is added, so a top comment must have the list while the replies inside
  // it need not have one of their own.
  json top = reply;
  top["replies"] = json::array({reply});
  return top;
}

json messageSubject() {
  const json body = {{"messageId", "integer"}, {"title", "text"},       {"subtitle", "text"},
                     {"noticeTime", "text"},   {"jumpType", "integer"}, {"jumpParam", "text"},
                     {"content", "text"},      {"imageUrl", "text"},    {"messageEventType", "integer"},
                     {"fromUserId", "text"}};
  return {{"subject", "text"},          {"title", "text"},
          {"subtitle", "text"},         {"imageUrl", "text"},
          {"messageType", "integer"},   {"lastNoticeTime", "text"},
          {"lastMessageId", "integer"}, {"messageBodies", json::array({body})}};
}

}  // namespace records
}  // namespace sample_test
