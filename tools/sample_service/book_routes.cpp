// The catalogue: classification, book details with their chapters, the home
// subjects and ranks, recommendations, search.

#include "api.h"
#include "catalogue.h"
#include "media.h"
#include "routes.h"
#include "sample_service.h"

#include <algorithm>

namespace sample {
namespace {

using api::json;

// Serves the browsing side of the store: filter labels, book details, lists of cards, suggestions
// and search. installBookRoutes binds each path to a handler that reads its fields, works on the
// catalogue inside catalogue().with and answers in the shared envelope. The plain list routes go
// through cardsRoute, where a chooser turns fields into book pointers and one page of them becomes
// cards. Those pointers refer into the catalogue's own vector, so they are used up inside the same
// with call. Answers are built from the stored books; readFeedback is the one route here that adds
// to the catalogue.
json dict(const std::string& key, const std::string& value) { return {{"key", key}, {"value", value}}; }

// Gathers the distinct styles over the books by styleNo, where the first name met for a number
// wins: books tagged 3, 1 and 3 give the keys "1" and "3". The other lists are fixed. Their keys
// are the texts that classBooks compares with areaType, bookStatus and gender, so a key changed
// here must change in the books too.
json labels(const CatalogueData& d) {
  json styles = json::array();
  std::vector<StyleTag> seen;
  for (const Book& b : d.books)
    for (const StyleTag& s : b.styles)
      if (std::none_of(seen.begin(), seen.end(), [&](const StyleTag& t) { return t.styleNo == s.styleNo; }))
        seen.push_back(s);
  // Sorted while the numbers are still integers; as texts, "10" would come before "2".
  std::sort(seen.begin(), seen.end(), [](const StyleTag& a, const StyleTag& b) { return a.styleNo < b.styleNo; });
  for (const StyleTag& s : seen) styles.push_back(dict(std::to_string(s.styleNo), s.styleName));
  json data;
  data["styles"] = styles;
  data["areas"] = json::array({dict("1", "国漫"), dict("2", "日漫"), dict("3", "韩漫")});
  data["finish"] = json::array({dict("0", "连载中"), dict("1", "已完结")});
  data["gender"] = json::array({dict("1", "男生"), dict("2", "女生")});
  return data;
}

// Builds the detail object for one user, where a null user is a visitor. The entries of
// chapterInfos keep the order of b.chapters, and answerDetail relies on that when it adds sizes by
// index.
json detail(const SampleService& service, const CatalogueData& d, const User* user, const Book& b) {
  json styles = json::array(), styles2 = json::array(), chapters = json::array();
  for (const StyleTag& s : b.styles) {
    styles.push_back(s.styleName);
    styles2.push_back({{"styleName", s.styleName}, {"styleNo", s.styleNo}});
  }
  // One chapter with a price above 0 is enough to mark the book as paid: prices 0, 0, 30 give
  // ifFree 2, and 0, 0, 0 give 0. The book's own price plays no part.
  bool paid = false;
  for (const Chapter& c : b.chapters) {
    chapters.push_back(api::chapterInfo(d, user, b, c));
    paid = paid || c.price > 0;
  }
  json j;
  j["bookId"] = b.bookId;
  j["title"] = b.title;
  j["bookCover"] = api::staticUrl(service, b.cover());
  j["bookType"] = b.bookType;
  j["total"] = static_cast<int>(b.chapters.size());
  j["author"] = b.author;
  j["styles"] = styles;
  j["desc"] = b.desc;
  j["updateDate"] = b.updateDate;
  // The last chapter in stored order names the latest update; back() on an empty list would be
  // undefined, hence the test.
  j["updateTo"] = b.chapters.empty() ? "" : b.chapters.back().chapterName;
  j["price"] = b.price;
  j["vipPrice"] = b.vipPrice;
  j["ifFree"] = paid ? 2 : 0;
  j["bookStatus"] = b.bookStatus;
  j["turnWay"] = b.turnWay;
  j["chapterInfos"] = chapters;
  j["styles2"] = styles2;
  return j;
}

// The detail of the request's book, the lock icons as its user sees them; the
// chapter sizes are filled when asked for (they need the media made).
void answerDetail(SampleService& service, const httplib::Request& req, httplib::Response& res, bool sizes) {
  api::Fields f(req);
  const auto bookId = f.text("bookId");
  if (!f.valid() || !bookId) return api::fail(res, api::kBadParameter);
  // A copy, because the chapter files are fetched after the with call has ended, when a pointer
  // into the catalogue may no longer be used.
  Book book;
  json data = service.catalogue().with([&](CatalogueData& d) -> json {
    const Book* b = d.book(*bookId);
    // Null stands for an unknown book. It can't be confused with a found one, since detail returns
    // an object.
    if (!b) return nullptr;
    book = *b;
    return detail(service, d, api::signedIn(d, req), *b);
  });
  if (data.is_null()) return api::fail(res, api::kRefused, "书籍不存在");
  if (sizes) {
    for (size_t i = 0; i < book.chapters.size(); ++i) {
      int64_t size = 0;
      for (const auto& [name, bytes] : *service.media().chapterFiles(book, book.chapters[i]))
        size += static_cast<int64_t>(bytes.size());
      // The sum of the chapter's file sizes in bytes: files of 300 and 500 bytes give 800. Index i
      // fits both lists because the copy and the detail were taken in the same with call.
      data["chapterInfos"][i]["size"] = size;
    }
  }
  api::ok(res, data);
}

// Compares bytes, so case matters. An empty part is found in every text, which is why the callers
// rule out an empty word themselves.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

using Order = bool (*)(const Book*, const Book*);
// Hottest first. Ties fall back to bookId, compared as text, so that equal books keep their places
// from one page request to the next.
bool byHot(const Book* a, const Book* b) { return a->hot != b->hot ? a->hot > b->hot : a->bookId < b->bookId; }
// Latest updateDate first; of two books with the same date, the one with the greater bookId leads.
bool byNew(const Book* a, const Book* b) {
  return a->updateDate != b->updateDate ? a->updateDate > b->updateDate : a->bookId > b->bookId;
}
bool byCollected(const Book* a, const Book* b) {
  return a->collected != b->collected ? a->collected > b->collected : a->bookId < b->bookId;
}

// Without an order the books stay in catalogue order. The result points into d.books, so it must
// not outlive the with call or a change to that vector.
template <typename Pred>
std::vector<const Book*> select(const CatalogueData& d, Pred pred, Order order = nullptr) {
  std::vector<const Book*> out;
  for (const Book& b : d.books)
    if (pred(b)) out.push_back(&b);
  if (order) std::stable_sort(out.begin(), out.end(), order);
  return out;
}

// Answers a page of cards chosen by `choose`, which sees the request's fields
// and leaves its list empty and `known` false for an unknown choice.
using Chooser = std::function<std::vector<const Book*>(api::Fields&, const CatalogueData&, bool& known)>;

// The handler keeps a reference to the service, which must outlive the route, but its own copy of
// the chooser.
SampleService::Handler cardsRoute(SampleService& service, int64_t defaultSize, Chooser choose) {
  return [&service, defaultSize, choose](const httplib::Request& req, httplib::Response& res) {
    api::Fields f(req);
    const auto paging = api::paging(f, defaultSize);
    service.catalogue().with([&](CatalogueData& d) {
      // Starts true, so a chooser that accepts any combination, such as classBooks, needn't touch
      // it.
      bool known = true;
      const std::vector<const Book*> books = choose(f, d, known);
      // Checked after choose has run, because a field of the wrong type is noticed when it is
      // read, and the chooser does that reading. Paging is also tested here, before it is
      // dereferenced below.
      if (!f.valid() || !paging || !known) return api::fail(res, api::kBadParameter);
      api::ok(res, api::cardPage(service, books, *paging, ""));
    });
  };
}

// A missing subjectCode becomes "" and ends as an unknown choice, so 501. A missing bookType
// admits both comics and texts alike; "realWorld" ignores the type and gives its two fixed books.
std::vector<const Book*> subjectBooks(api::Fields& f, const CatalogueData& d, bool& known) {
  const std::string code = f.text("subjectCode").value_or("");
  const auto type = f.text("bookType");
  auto typed = [&](const Book& b) { return !type || b.bookType == *type; };
  if (code == "featured") return select(d, [&](const Book& b) { return b.featured && typed(b); });
  if (code == "hot") return select(d, typed, byHot);
  if (code == "new") return select(d, typed, byNew);
  if (code == "realWorld")
    return select(d, [](const Book& b) { return b.bookId == ids::kLongTextBook || b.bookId == ids::kTallComicBook; });
  if (code == "finished")
    return select(
        d, [&](const Book& b) { return b.bookStatus == "1" && typed(b); }, byHot);
  known = false;
  return {};
}

// Ranks the whole catalogue, differing by order alone. A missing or unknown rankType clears
// `known`.
std::vector<const Book*> rankBooks(api::Fields& f, const CatalogueData& d, bool& known) {
  const std::string type = f.text("rankType").value_or("");
  auto all = [](const Book&) { return true; };
  if (type == "hot") return select(d, all, byHot);
  if (type == "new") return select(d, all, byNew);
  if (type == "collect") return select(d, all, byCollected);
  known = false;
  return {};
}

// Filters are joined with "and", and an absent one admits every book: styleNo=3 with isFinish=1
// gives the finished books tagged 3. The fields are read before the scan, so a wrong type is
// noticed whatever the books hold. styleNo is compared as text, so "03" doesn't match style 3.
std::vector<const Book*> classBooks(api::Fields& f, const CatalogueData& d, bool&) {
  const auto type = f.text("bookType"), style = f.text("styleNo"), area = f.text("areaType"),
             finish = f.text("isFinish"), gender = f.text("gender");
  return select(d, [&](const Book& b) {
    const bool styled = !style || std::any_of(b.styles.begin(), b.styles.end(),
                                              [&](const StyleTag& s) { return std::to_string(s.styleNo) == *style; });
    return styled && (!type || b.bookType == *type) && (!area || b.areaType == *area) &&
           (!finish || b.bookStatus == *finish) && (!gender || b.gender == *gender);
  });
}

}  // namespace

void installBookRoutes(SampleService& service) {
  service.onApi("GET", "/portal/classPage", cardsRoute(service, 10, classBooks));
  // The home subjects name these; a subject may ask with GET or POST.
  for (const char* method : {"GET", "POST"})
    service.onApi(method, "/portal/subjectPage", cardsRoute(service, 20, subjectBooks));
  service.onApi("GET", "/portal/rankPage", cardsRoute(service, 20, rankBooks));

  service.onApi("GET", "/portal/allLabel", [&service](const httplib::Request&, httplib::Response& res) {
    api::ok(res, service.catalogue().with([](CatalogueData& d) { return labels(d); }));
  });

  service.onApi("GET", "/portal/bookDetail", [&service](const httplib::Request& req, httplib::Response& res) {
    answerDetail(service, req, res, false);
  });
  service.onApi(
      "GET", "/portal/findChapterListCarrySize",
      [&service](const httplib::Request& req, httplib::Response& res) { answerDetail(service, req, res, true); });

  service.onApi("GET", "/portal/recommendByBookId",
                cardsRoute(service, 6, [](api::Fields& f, const CatalogueData& d, bool& known) {
                  // An unknown book is a bad parameter here (501), whereas the detail routes
                  // answer it with 600.
                  const auto bookId = f.text("bookId");
                  const Book* self = bookId ? d.book(*bookId) : nullptr;
                  known = self != nullptr;
                  // The type is spelled out because both returns must agree for the lambda's
                  // return type to be deduced.
                  if (!self) return std::vector<const Book*>();
                  return select(
                      d, [&](const Book& b) { return b.bookType == self->bookType && b.bookId != self->bookId; },
                      byHot);
                }));

  // The ids of recommended cards the user has seen: a JSON array of texts.
  service.onApi("POST", "/portal/readFeedback", [&service](const httplib::Request& req, httplib::Response& res) {
    // Parsed directly, since Fields wants an object as the POST body. Malformed text gives a
    // discarded value instead of an exception, and that is no array.
    const json ids = json::parse(req.body, nullptr, false);
    if (!ids.is_array() || std::any_of(ids.begin(), ids.end(), [](const json& v) { return !v.is_string(); }))
      return api::fail(res, api::kBadParameter);
    // The texts were checked beforehand, so a mixed list stores nothing rather than its first
    // part. An empty array is accepted and adds nothing.
    service.catalogue().with([&](CatalogueData& d) {
      for (const json& id : ids) d.feedback.push_back(id.get<std::string>());
    });
    api::ok(res);
  });

  service.onApi("GET", "/portal/suggestion", [&service](const httplib::Request& req, httplib::Response& res) {
    api::Fields f(req);
    const std::string word = f.text("keyWord").value_or("");
    json titles = json::array();
    service.catalogue().with([&](CatalogueData& d) {
      // The matches come hottest first, so the limit of 10 drops the least hot. An empty word
      // matches no book and gives an empty list, not an error.
      for (const Book* b : select(
               d, [&](const Book& b) { return !word.empty() && contains(b.title, word); }, byHot))
        if (titles.size() < 10) titles.push_back(b->title);
    });
    api::ok(res, titles);
  });

  // The keyword arrives AES-encrypted.
  service.onApi("POST", "/portal/searchNew", [&service](const httplib::Request& req, httplib::Response& res) {
    api::Fields f(req);
    const auto cipher = f.text("keyWord");
    const auto paging = api::paging(f, 10);
    std::string word;
    // A keyword that can't be decrypted marks the request invalid, so it gets the same 501 as a
    // missing one instead of an exception leaving the handler.
    try {
      word = cipher ? service.decrypt(*cipher) : std::string();
    } catch (const std::exception&) {
      f.invalidate();
    }
    // The empty word must stop here: contains would match it with every book.
    if (!f.valid() || !paging || word.empty()) return api::fail(res, api::kBadParameter);
    service.catalogue().with([&](CatalogueData& d) {
      const auto found = select(
          d, [&](const Book& b) { return contains(b.title, word) || contains(b.author, word); }, byHot);
      api::ok(res, api::cardPage(service, found, *paging, "搜索结果"));
    });
  });

  service.onApi("GET", "/portal/hotWords", [&service](const httplib::Request&, httplib::Response& res) {
    // The lambda returns the words by value, so the answer is built from a copy and not from a
    // reference into the catalogue.
    api::ok(res, {{"hotWords", service.catalogue().with([](CatalogueData& d) { return d.hotWords; })}});
  });
}

}  // namespace sample
