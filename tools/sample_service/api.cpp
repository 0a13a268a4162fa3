/*
 * Reads the parameters of a request, ties handlers to a signed-in user, and builds the JSON that
 * the service answers with. Fields hides where a parameter comes from, the query of a GET or the
 * JSON body of any other method, and records malformed input in valid_ instead of throwing. A
 * reader that returns nothing therefore means either an absent or a malformed value, and only
 * valid_ tells them apart. The builders below turn catalogue records into JSON, which answer()
 * wraps in the common envelope.
 */
#include "api.h"

#include "catalogue.h"
#include "sample_service.h"

#include <charconv>

namespace sample::api {

// A code without a case of its own gets the general failure text after the switch.
std::string messageOf(int code) {
  switch (code) {
    case 200:
      return "success";
    case kNotSignedIn:
      return "未登录";
    case kSystemError:
      return "系统错误";
    case kBadParameter:
      return "参数不合法";
    case kRefused:
      return "操作失败";
    case kBadDate:
      return "日期转错误";
    case kBadPhone:
      return "手机号格式错误";
  }
  return "失败";
}

// An empty body counts as an object without fields, so a request that needs none stays valid.
Fields::Fields(const httplib::Request& req) : req_(req), query_(req.method == "GET") {
  if (query_ || req.body.empty()) {
    body_ = json::object();
    return;
  }
  // With exceptions off, a body that does not parse becomes a discarded value. That is no object
  // either, so it takes the same branch as well-formed JSON of another kind, such as [1].
  body_ = json::parse(req.body, nullptr, false);
  if (!body_.is_object()) {
    valid_ = false;
    body_ = json::object();
  }
}

// Absent and null leave valid_ as it was; a body value of another type, such as 5, clears it.
std::optional<std::string> Fields::text(const std::string& key) {
  if (query_) {
    if (!req_.has_param(key.c_str())) return std::nullopt;
    std::string value = req_.get_param_value(key.c_str());
    // A GET carries an unset field as nothing, an empty value or the word null.
    if (value.empty() || value == "null") return std::nullopt;
    return value;
  }
  const auto it = body_.find(key);
  if (it == body_.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) {
    valid_ = false;
    return std::nullopt;
  }
  return it->get<std::string>();
}

// In a body only a JSON integer will do: "12" in quotes and 12.0 both clear valid_.
std::optional<int64_t> Fields::integer(const std::string& key) {
  if (query_) {
    const auto value = text(key);
    if (!value) return std::nullopt;
    int64_t n = 0;
    const auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), n);
    // The whole value has to be digits, with at most a leading minus: "12a" stops at the a and is
    // refused, as is a number too large for int64_t.
    if (ec != std::errc() || end != value->data() + value->size()) {
      valid_ = false;
      return std::nullopt;
    }
    return n;
  }
  const auto it = body_.find(key);
  if (it == body_.end() || it->is_null()) return std::nullopt;
  if (!it->is_number_integer()) {
    valid_ = false;
    return std::nullopt;
  }
  return it->get<int64_t>();
}

// isT is the json predicate that each element must pass, and T the type it is then read as.
template <typename T>
std::vector<T> Fields::bodyList(const std::string& key, bool (json::*isT)() const noexcept) {
  std::vector<T> out;
  const auto it = body_.find(key);
  if (it == body_.end() || it->is_null()) return out;
  if (!it->is_array()) {
    valid_ = false;
    return out;
  }
  for (const json& v : *it) {
    if (!(v.*isT)()) {
      valid_ = false;
      // One wrong element drops the whole list: [1, "a", 3] read as integers gives an empty list,
      // not {1, 3}.
      return {};
    }
    out.push_back(v.get<T>());
  }
  return out;
}

// In a query the list is the same key repeated. Unlike text(), this keeps empty values and the
// word null as they stand.
std::vector<std::string> Fields::texts(const std::string& key) {
  if (!query_) return bodyList<std::string>(key, &json::is_string);
  std::vector<std::string> out;
  const size_t n = req_.get_param_value_count(key.c_str());
  for (size_t i = 0; i < n; ++i) out.push_back(req_.get_param_value(key.c_str(), i));
  return out;
}

// Reads the body only; for a GET body_ is an empty object, so the list is empty and valid_
// unchanged.
std::vector<int64_t> Fields::integers(const std::string& key) {
  return bodyList<int64_t>(key, &json::is_number_integer);
}

// The pointer leads into body_, so it must not be used after this Fields is gone.
const json* Fields::object(const std::string& key) {
  const auto it = body_.find(key);
  if (it == body_.end() || it->is_null()) return nullptr;
  if (!it->is_object()) {
    valid_ = false;
    return nullptr;
  }
  return &*it;
}

// Sets no HTTP status: the outcome travels in the envelope's code.
void answer(httplib::Response& res, int code, const std::string& message, const json& data) {
  json envelope;
  envelope["code"] = code;
  envelope["message"] = message;
  envelope["data"] = data;
  res.set_content(envelope.dump(), "application/json; charset=utf-8");
}

// A malformed number falls back to its default here, and only fields remembers that it was
// malformed. Numbers out of range give nullopt: a pageSize of 100 passes, 101 does not.
std::optional<Paging> paging(Fields& fields, int64_t defaultSize) {
  Paging p{fields.integer("pageNum").value_or(1), fields.integer("pageSize").value_or(defaultSize)};
  if (p.pageNum < 1 || p.pageSize < 1 || p.pageSize > 100) return std::nullopt;
  return p;
}

// Null without a token header; otherwise whatever the catalogue finds for the token.
User* signedIn(CatalogueData& d, const httplib::Request& req) {
  return req.has_header("token") ? d.userByToken(req.get_header_value("token")) : nullptr;
}

// The route keeps a reference to service, which must outlive it, and its own copy of handler,
// since requests come after this function has returned.
void onSignedIn(SampleService& service, const std::string& method, const std::string& path, UserHandler handler) {
  service.onApi(method, path, [&service, handler](const httplib::Request& req, httplib::Response& res) {
    // The user is looked up and handled within one with(), so the handler works on the same data
    // that the user came from.
    service.catalogue().with([&](CatalogueData& d) {
      User* user = signedIn(d, req);
      if (!user) return fail(res, kNotSignedIn);
      handler(req, res, d, *user);
    });
  });
}

// An empty path stays empty instead of turning into the address of the bare static root.
std::string staticUrl(const SampleService& service, const std::string& path) {
  return path.empty() ? std::string() : service.root("static") + path;
}

json card(const SampleService& service, const Book& book) {
  // Starts as an array so that a book without styles answers [] and not null.
  json styles = json::array();
  for (const StyleTag& s : book.styles) styles.push_back({{"key", std::to_string(s.styleNo)}, {"value", s.styleName}});
  json c;
  c["id"] = book.bookId;
  c["cover"] = staticUrl(service, book.cover());
  c["bookId"] = book.bookId;
  c["title"] = book.title;
  // front() here and back() below are undefined on an empty vector, hence the checks.
  c["styleName"] = book.styles.empty() ? "" : book.styles.front().styleName;
  c["updateTo"] = book.chapters.empty() ? "" : book.chapters.back().chapterName;
  c["bookStatus"] = book.bookStatus;
  c["bookType"] = book.bookType;
  c["recommendation"] = book.recommendation;
  c["styles"] = styles;
  return c;
}

json cardPage(const SampleService& service, const std::vector<const Book*>& books, const Paging& paging,
              const std::string& title) {
  json list = json::array();
  for (const Book* b : pageOf(books, paging)) list.push_back(card(service, *b));
  json page;
  // Counts all the books, not just those on this page, and is sent as text.
  page["total"] = std::to_string(books.size());
  page["title"] = title;
  page["list"] = list;
  return page;
}

json chapterInfo(const CatalogueData& d, const User* user, const Book& book, const Chapter& chapter) {
  json c;
  c["bookId"] = book.bookId;
  c["chapterId"] = chapter.chapterId;
  c["chapterName"] = chapter.chapterName;
  c["sort"] = chapter.sort;
  c["ifFree"] = chapter.ifFree;
  c["price"] = chapter.price;
  c["vipPrice"] = chapter.vipPrice;
  // The only value here that depends on the user.
  c["lockIconStatus"] = d.lockIconStatus(user, book, chapter);
  c["size"] = nullptr;
  c["supportOnline"] = chapter.supportOnline;
  return c;
}

json userJson(const SampleService& service, const User& user, bool full) {
  json u;
  u["id"] = user.id;
  u["userId"] = user.userId;
  u["nickname"] = user.nickname;
  u["portraitUrl"] = staticUrl(service, user.portraitUrl);
  // Whatever is added below this line reaches only callers that ask for the full record.
  if (!full) return u;
  u["mobile"] = user.mobile;
  u["loginTime"] = user.loginTime;
  u["pwd"] = "";  // the service never hands out a password; the key is there as in its answers
  u["balance"] = user.balance;
  u["grade"] = user.grade;
  u["gradeExpTime"] = user.gradeExpTime;
  u["createTime"] = user.createTime;
  u["updateTime"] = user.updateTime;
  return u;
}

}  // namespace sample::api
