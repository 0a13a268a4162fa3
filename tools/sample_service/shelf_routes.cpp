// The user's shelf (collected books) and reading history.

#include "api.h"
#include "catalogue.h"
#include "routes.h"
#include "sample_service.h"

#include <algorithm>

namespace sample {
namespace {

using api::json;

// The request's "bookId", when it names a book of the catalogue.
Book* requestedBook(api::Fields& f, CatalogueData& d) {
  // Null stands for an invalid request, a missing field and an unknown book alike; callers answer
  // the three in the same way. The field is read before valid() is asked, the order that the
  // handlers below keep too.
  const auto bookId = f.text("bookId");
  return f.valid() && bookId ? d.book(*bookId) : nullptr;
}

}  // namespace

// Some handlers keep a reference to the service, so it must live as long as its routes can be
// called.
void installShelfRoutes(SampleService& service) {
  api::onSignedIn(
      service, "GET", "/portal/obtainUserCollectsBookIds",
      [](const httplib::Request&, httplib::Response& res, CatalogueData&, User& user) { api::ok(res, user.collects); });

  api::onSignedIn(service, "GET", "/portal/doCollect",
                  [](const httplib::Request& req, httplib::Response& res, CatalogueData& d, User& user) {
                    api::Fields f(req);
                    Book* book = requestedBook(f, d);
                    if (!book) return api::fail(res, api::kRefused, "书籍不存在");
                    // Collecting a book twice changes neither its place nor its count, and still
                    // answers ok. A new book goes to the front, so the shelf runs from the latest
                    // collected to the oldest.
                    if (std::find(user.collects.begin(), user.collects.end(), book->bookId) == user.collects.end()) {
                      user.collects.insert(user.collects.begin(), book->bookId);
                      ++book->collected;
                    }
                    api::ok(res);
                  });

  api::onSignedIn(service, "GET", "/portal/cancelCollection",
                  [](const httplib::Request& req, httplib::Response& res, CatalogueData& d, User& user) {
                    api::Fields f(req);
                    const auto bookId = f.text("bookId");
                    if (!f.valid() || !bookId) return api::fail(res, api::kBadParameter);
                    // std::erase returns how many ids it removed, so the book's count drops only
                    // if the book was on the shelf, and not below zero. The id is taken as text,
                    // without requestedBook, so a book that has left the catalogue can still be
                    // taken off the shelf.
                    if (std::erase(user.collects, *bookId))
                      if (Book* book = d.book(*bookId)) book->collected = std::max(0, book->collected - 1);
                    api::ok(res);
                  });

  // The cards of the given books, in the order asked; unknown ids have none.
  service.onApi("GET", "/portal/classPageByBookIds", [&service](const httplib::Request& req, httplib::Response& res) {
    api::Fields f(req);
    const std::vector<std::string> ids = f.texts("bookIds");
    // The pointers gathered here lead into the catalogue, so the reply is built inside the
    // callback as well.
    service.catalogue().with([&](CatalogueData& d) {
      std::vector<const Book*> books;
      for (const std::string& id : ids)
        if (const Book* b = d.book(id)) books.push_back(b);
      // Page 1 with a size equal to the number of books puts them all on one page: five books give
      // {1, 5}. The size stays at 1 when no book was found.
      api::ok(res, api::cardPage(service, books, {1, static_cast<int64_t>(std::max<size_t>(1, books.size()))}, ""));
    });
  });

  api::onSignedIn(service, "POST", "/portal/history",
                  [&service](const httplib::Request& req, httplib::Response& res, CatalogueData& d, User& user) {
                    api::Fields f(req);
                    const auto paging = api::paging(f, 20);
                    if (!f.valid() || !paging) return api::fail(res, api::kBadParameter);
                    std::vector<const Book*> books;
                    // doHistory keeps the latest entry first, and the page follows that order.
                    // Entries whose book is gone are dropped before paging, so they leave no gaps
                    // in a page.
                    for (const HistoryEntry& h : user.history)
                      if (const Book* b = d.book(h.bookId)) books.push_back(b);
                    api::ok(res, api::cardPage(service, books, *paging, "阅读历史"));
                  });

  // The last-read chapter of each book, as chapters carrying their book id.
  api::onSignedIn(service, "POST", "/portal/historyBookChapter",
                  [](const httplib::Request&, httplib::Response& res, CatalogueData& d, User& user) {
                    json list = json::array();
                    for (const HistoryEntry& h : user.history) {
                      const Book* b = d.book(h.bookId);
                      // An entry needs both its book and its chapter to be listed; the test on b
                      // keeps a missing book from being asked for a chapter.
                      const Chapter* c = b ? b->chapter(h.chapterId) : nullptr;
                      if (c) list.push_back(api::chapterInfo(d, &user, *b, *c));
                    }
                    api::ok(res, {{"list", list}});
                  });

  api::onSignedIn(service, "GET", "/portal/doHistory",
                  [](const httplib::Request& req, httplib::Response& res, CatalogueData& d, User& user) {
                    api::Fields f(req);
                    const Book* book = requestedBook(f, d);
                    const auto chapterId = f.text("chapterId");
                    // The chapter must belong to this very book, and it is checked before the
                    // history is touched, so a refused request leaves the history as it was.
                    if (!book || !chapterId || !book->chapter(*chapterId))
                      return api::fail(res, api::kRefused, "章节不存在");
                    // The old entry goes before the new one is put in front, so a book appears
                    // once: with history A, B, reading B gives B, A.
                    std::erase_if(user.history, [&](const HistoryEntry& h) { return h.bookId == book->bookId; });
                    user.history.insert(user.history.begin(), {book->bookId, *chapterId, nowText()});
                    api::ok(res);
                  });
}

}  // namespace sample
