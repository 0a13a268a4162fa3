// Comments on books, chapters and paragraphs: lists with replies, posting,
// deleting, likes and boredom marks, reports, and a chapter's paragraph counts.

#include "api.h"
#include "catalogue.h"
#include "routes.h"
#include "sample_service.h"
#include "text_gen.h"

#include <algorithm>

namespace sample {
namespace {

using api::json;

constexpr size_t kMaxContent = 500;
constexpr size_t kMaxReport = 50;
// Caps the replies sent inside a top-level comment; repliesTotal still gives the whole count.
constexpr size_t kRepliesShown = 3;

// Replies of a thread in stored order, which is oldest first because post() appends. Root 0 marks
// top-level comments, so asking for 0 yields nothing. The pointers lead into d.comments and hold
// only until that list changes.
std::vector<const Comment*> replies(const CatalogueData& d, int64_t rootId) {
  std::vector<const Comment*> out;
  for (const Comment& c : d.comments)
    if (c.rootId == rootId && rootId != 0) out.push_back(&c);
  return out;
}

// Builds the client's view of a comment. The recursion is one level deep, since the replies are
// built with withReplies false. An author who is not found gives an empty name and portrait rather
// than an error.
json commentJson(const SampleService& service, CatalogueData& d, const Comment& c, bool withReplies) {
  User* author = d.userById(c.userId);
  const Comment* parent = c.parentCommentId ? d.comment(c.parentCommentId) : nullptr;
  User* answered = parent ? d.userById(parent->userId) : nullptr;
  const auto thread = c.rootId == 0 ? replies(d, c.commentId) : std::vector<const Comment*>();
  json list = json::array();
  if (withReplies)
    for (size_t i = 0; i < thread.size() && i < kRepliesShown; ++i)
      list.push_back(commentJson(service, d, *thread[i], false));
  json j;
  j["subjectId"] = c.subjectId;
  j["userId"] = c.userId;
  j["nickname"] = author ? author->nickname : "";
  j["portraitUrl"] = author ? api::staticUrl(service, author->portraitUrl) : "";
  j["clickLike"] = c.clickLike;
  j["boredom"] = c.boredom;
  // Counts direct answers, whereas repliesTotal counts the whole thread. With 11 answering 10 and
  // 12 answering 11, comment 10 has sonNum 1 and repliesTotal 2, and comment 11 has 1 and 0.
  j["sonNum"] = static_cast<int>(std::count_if(d.comments.begin(), d.comments.end(),
                                               [&](const Comment& o) { return o.parentCommentId == c.commentId; }));
  j["content"] = c.content;
  j["commentId"] = c.commentId;
  j["parentCommentId"] = c.parentCommentId ? json(c.parentCommentId) : json(nullptr);
  j["rootId"] = c.rootId;
  // A top-level comment names itself, a reply its root: 10 for both 10 and 12 in the case above.
  j["dialogId"] = c.rootId ? c.rootId : c.commentId;
  j["createTime"] = c.createTime;
  j["repliesTotal"] = static_cast<int>(thread.size());
  j["replies"] = list;
  // The author of the comment answered, or null at top level and when that comment or user is not
  // found.
  j["at"] = answered ? api::userJson(service, *answered, false) : json(nullptr);
  return j;
}

// Posts a comment, or a reply when "parentCommentId" names one of the same subject.
void post(SampleService& service, const httplib::Request& req, httplib::Response& res, CatalogueData& d, User& user,
          bool paragraph) {
  api::Fields f(req);
  const auto content = f.text("content"), subjectId = f.text("subjectId"), bookId = f.text("bookId"),
             chapterId = f.text("chapterId");
  const auto parentId = f.integer("parentCommentId");
  // A paragraph comment must also name its book and chapter; they are checked for presence here,
  // while the stored comment is tied to its place by subjectId.
  if (!f.valid() || !content || !subjectId || content->empty() || text::length(*content) > kMaxContent ||
      (paragraph && (!bookId || !chapterId)))
    return api::fail(res, api::kBadParameter);
  Comment c;
  if (parentId) {
    const Comment* parent = d.comment(*parentId);
    // Keeps a thread within one subject: a parent on another subject is refused as if it did not
    // exist.
    if (!parent || parent->subjectId != *subjectId) return api::fail(res, api::kRefused, "评论不存在");
    c.parentCommentId = parent->commentId;
    // Takes over the root of the parent, so that a whole thread shares one rootId however deep the
    // answers go. Answering 12, whose root is 10, stores parent 12 and root 10.
    c.rootId = parent->rootId ? parent->rootId : parent->commentId;
  }
  // Taken after the checks, so a refused post uses up no id.
  c.commentId = d.nextId();
  c.subjectId = *subjectId;
  c.userId = user.userId;
  c.content = *content;
  c.createTime = nowText();
  // Appending keeps the list oldest first, the order on which both listings rely.
  d.comments.push_back(c);
  api::ok(res, commentJson(service, d, d.comments.back(), false));
}

}  // namespace

void installCommentRoutes(SampleService& service) {
  // rootId 0 lists a subject's top-level comments, newest first, each with its
  // first replies; another rootId lists that thread's replies, oldest first.
  service.onApi("POST", "/portal/comments", [&service](const httplib::Request& req, httplib::Response& res) {
    api::Fields f(req);
    const auto subjectId = f.text("subjectId");
    const int64_t rootId = f.integer("rootId").value_or(0);
    const auto commentId = f.integer("commentId");
    const auto paging = api::paging(f, 10);
    if (!f.valid() || !subjectId || !paging) return api::fail(res, api::kBadParameter);
    // The page is built inside with(), because `chosen` points into the catalogue's comments.
    service.catalogue().with([&](CatalogueData& d) {
      std::vector<const Comment*> chosen;
      if (rootId != 0) {
        chosen = replies(d, rootId);
      } else {
        // Walks backwards for newest first. A commentId narrows the list to that one comment,
        // provided it is top-level.
        for (auto it = d.comments.rbegin(); it != d.comments.rend(); ++it)
          if (it->subjectId == *subjectId && it->rootId == 0 && (!commentId || it->commentId == *commentId))
            chosen.push_back(&*it);
      }
      json list = json::array();
      for (const Comment* c : api::pageOf(chosen, *paging)) list.push_back(commentJson(service, d, *c, rootId == 0));
      // The total is the size before paging, so it may exceed the length of the list.
      api::ok(res, {{"total", static_cast<int>(chosen.size())}, {"list", list}});
    });
  });

  api::onSignedIn(service, "POST", "/portal/postComments",
                  [&service](const httplib::Request& req, httplib::Response& res, CatalogueData& d, User& user) {
                    post(service, req, res, d, user, false);
                  });
  api::onSignedIn(service, "POST", "/portal/postSectionComments",
                  [&service](const httplib::Request& req, httplib::Response& res, CatalogueData& d, User& user) {
                    post(service, req, res, d, user, true);
                  });

  // Only the author deletes, and a comment goes with every reply below it.
  api::onSignedIn(service, "POST", "/portal/delComments",
                  [](const httplib::Request& req, httplib::Response& res, CatalogueData& d, User& user) {
                    api::Fields f(req);
                    const auto commentId = f.integer("commentId");
                    f.expectTexts({"subjectId", "userId"});
                    if (!f.valid() || !commentId) return api::fail(res, api::kBadParameter);
                    const Comment* c = d.comment(*commentId);
                    if (!c) return api::fail(res, api::kRefused, "评论不存在");
                    if (c->userId != user.userId) return api::fail(res, api::kRefused, "只能删除自己的评论");
                    // Collects the comment and everything below it. Passes repeat until one adds
                    // nothing, so the result does not depend on stored order: deleting 10 gathers
                    // 11 by its parent 10, then 12 by its parent 11. The insert's result keeps an
                    // id already gathered from causing another pass.
                    std::set<int64_t> gone{*commentId};
                    for (bool grew = true; grew;) {
                      grew = false;
                      for (const Comment& o : d.comments)
                        if (gone.count(o.parentCommentId) && gone.insert(o.commentId).second) grew = true;
                    }
                    // Done once the set is complete. Removal may move the comments, so `c` must
                    // not be used from here on.
                    std::erase_if(d.comments, [&](const Comment& o) { return gone.count(o.commentId) != 0; });
                    api::ok(res);
                  });

  // type "1" like, "2" boredom mark; action "1" set, "2" take back. Each user counts once.
  api::onSignedIn(service, "POST", "/portal/evaluate",
                  [](const httplib::Request& req, httplib::Response& res, CatalogueData& d, User& user) {
                    api::Fields f(req);
                    const auto commentId = f.integer("commentId");
                    const std::string type = f.text("type").value_or(""), action = f.text("action").value_or("");
                    if (!f.valid() || !commentId || (type != "1" && type != "2") || (action != "1" && action != "2"))
                      return api::fail(res, api::kBadParameter);
                    Comment* c = d.comment(*commentId);
                    if (!c) return api::fail(res, api::kRefused, "评论不存在");
                    // The user's set and the comment's counter are chosen by the same type and
                    // must change together.
                    std::set<int64_t>& marks = type == "1" ? user.liked : user.bored;
                    int& counter = type == "1" ? c->clickLike : c->boredom;
                    // insert tells whether the mark is new and erase whether there was one, so
                    // repeating an action leaves the counter alone: liking twice adds 1, and
                    // taking back an absent like subtracts nothing.
                    if (action == "1" && marks.insert(c->commentId).second) ++counter;
                    if (action == "2" && marks.erase(c->commentId)) counter = std::max(0, counter - 1);
                    api::ok(res);
                  });

  api::onSignedIn(service, "POST", "/portal/tipOff",
                  [](const httplib::Request& req, httplib::Response& res, CatalogueData& d, User& user) {
                    api::Fields f(req);
                    const auto commentId = f.integer("commentId");
                    const auto reason = f.text("content");
                    if (!f.valid() || !commentId || !reason || reason->empty() || text::length(*reason) > kMaxReport)
                      return api::fail(res, api::kBadParameter);
                    if (!d.comment(*commentId)) return api::fail(res, api::kRefused, "评论不存在");
                    Comment report;
                    // A report reuses Comment: commentId is that of the reported comment, not a
                    // new one, and userId is the reporter's.
                    report.commentId = *commentId;
                    report.userId = user.userId;
                    report.content = *reason;
                    report.createTime = nowText();
                    d.reports.push_back(report);
                    api::ok(res);
                  });

  // Paragraph signs are the chapter's own sign followed by "_" and an MD5.
  service.onApi("POST", "/portal/countSectionComments",
                [&service](const httplib::Request& req, httplib::Response& res) {
                  api::Fields f(req);
                  const auto bookId = f.text("bookId"), chapterId = f.text("chapterId");
                  if (!f.valid() || !bookId || !chapterId) return api::fail(res, api::kBadParameter);
                  // The closing "_" keeps chapters apart: "1_2_" does not match a sign of chapter
                  // 20, which starts with "1_20_".
                  const std::string prefix = *bookId + "_" + *chapterId + "_";
                  std::map<std::string, int> counts;
                  service.catalogue().with([&](CatalogueData& d) {
                    for (const Comment& c : d.comments)
                      if (c.subjectId.rfind(prefix, 0) == 0) ++counts[c.subjectId];
                  });
                  json list = json::array();
                  // The map yields the signs in sorted order, and a paragraph without comments has
                  // no entry. Replies are counted too.
                  for (const auto& [sign, num] : counts) list.push_back({{"sign", sign}, {"num", num}});
                  api::ok(res, {{"counts", list}});
                });
}

}  // namespace sample
