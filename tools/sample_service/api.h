#pragma once
// What the route families share: a request's fields (the query of a GET, the
// JSON body of a POST) read with their exact types, the envelope of every
// answer, the signed-in user, and the records that several families answer.

#include <httplib.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sample {

class SampleService;
struct Book;
struct Chapter;
struct CatalogueData;
struct User;

namespace api {

using json = nlohmann::ordered_json;

inline constexpr int kNotSignedIn = 401;
inline constexpr int kSystemError = 500;
inline constexpr int kBadParameter = 501;
inline constexpr int kRefused = 600;  // a business refusal: chapter not bought, too few coins, not found
inline constexpr int kBadDate = 801;
inline constexpr int kBadPhone = 802;

// The service's message for a business code.
std::string messageOf(int code);

// The request's fields, each read with the type that the client must send. A
// field of another type, or a POST body that is no JSON object, makes the
// request invalid; the handler then answers 501.
class Fields {
 public:
  explicit Fields(const httplib::Request& req);
  std::optional<std::string> text(const std::string& key);
  std::optional<int64_t> integer(const std::string& key);
  std::vector<std::string> texts(const std::string& key);  // a list, or a GET key repeated
  std::vector<int64_t> integers(const std::string& key);   // a POST body's list of integers
  const json* object(const std::string& key);              // a POST body's nested object
  // Fields the handler does not use but the client must still send as texts.
  void expectTexts(std::initializer_list<const char*> keys) {
    for (const char* key : keys) text(key);
  }
  bool valid() const { return valid_; }
  void invalidate() { valid_ = false; }

 private:
  template <typename T>
  std::vector<T> bodyList(const std::string& key, bool (json::*isT)() const noexcept);

  const httplib::Request& req_;
  bool query_;
  json body_;
  bool valid_ = true;
};

void answer(httplib::Response& res, int code, const std::string& message, const json& data = nullptr);
inline void ok(httplib::Response& res, const json& data = nullptr) { answer(res, 200, "success", data); }
inline void fail(httplib::Response& res, int code) { answer(res, code, messageOf(code)); }
inline void fail(httplib::Response& res, int code, const std::string& message) { answer(res, code, message); }

struct Paging {
  int64_t pageNum = 1;
  int64_t pageSize = 10;
};
// "pageNum" and "pageSize", both from 1; none when either is out of range.
std::optional<Paging> paging(Fields& fields, int64_t defaultSize);

template <typename T>
std::vector<T> pageOf(const std::vector<T>& items, const Paging& p) {
  const size_t from = static_cast<size_t>((p.pageNum - 1) * p.pageSize);
  if (from >= items.size()) return {};
  const size_t to = std::min(items.size(), from + static_cast<size_t>(p.pageSize));
  return std::vector<T>(items.begin() + static_cast<std::ptrdiff_t>(from),
                        items.begin() + static_cast<std::ptrdiff_t>(to));
}

// The signed-in user of the request's "token" header, or null.
User* signedIn(CatalogueData& d, const httplib::Request& req);

// An API route that needs a signed-in user: without one it answers 401. The
// handler runs with the catalogue locked.
using UserHandler = std::function<void(const httplib::Request&, httplib::Response&, CatalogueData&, User&)>;
void onSignedIn(SampleService& service, const std::string& method, const std::string& path, UserHandler handler);

// A path below the static root as an absolute URL; "" stays "".
std::string staticUrl(const SampleService& service, const std::string& path);

// The book card of every list, and a page of cards ("total" is text).
json card(const SampleService& service, const Book& book);
json cardPage(const SampleService& service, const std::vector<const Book*>& books, const Paging& paging,
              const std::string& title);
// A chapter as the book's detail lists it, its lock as the user sees it.
json chapterInfo(const CatalogueData& d, const User* user, const Book& book, const Chapter& chapter);
// The user's profile; `full` adds the account's own fields, else only what others may see.
json userJson(const SampleService& service, const User& user, bool full);

}  // namespace api
}  // namespace sample
