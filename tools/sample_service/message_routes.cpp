// Site messages: the signed-in user's new messages by conversation, the marks
// that say which have been taken, and dialogue messages (the support account
// answers every message with a fixed reply).

#include "api.h"
#include "catalogue.h"
#include "routes.h"
#include "sample_service.h"
#include "text_gen.h"

namespace sample {
namespace {

using api::json;

// The fields are copied as stored except the picture, which api::staticUrl turns into an address
// with the service at hand. The pulled mark is not sent: pulled() has already left marked messages
// out.
json bodyJson(const SampleService& service, const Message& m) {
  json j;
  j["messageId"] = m.messageId;
  j["title"] = m.title;
  j["subtitle"] = m.subtitle;
  j["noticeTime"] = m.noticeTime;
  j["jumpType"] = m.jumpType;
  j["jumpParam"] = m.jumpParam;
  j["content"] = m.content;
  j["imageUrl"] = api::staticUrl(service, m.imageUrl);
  j["messageEventType"] = m.messageEventType;
  j["fromUserId"] = m.fromUserId;
  return j;
}

// Every conversation of the user with messages not yet marked as pulled, with those messages.
json pulled(const SampleService& service, const CatalogueData& d, const User& user) {
  json subjects = json::array();
  for (const MessageThread& t : d.threads) {
    if (t.userId != user.userId) continue;
    json bodies = json::array();
    // Follows the last match in stored order, marked or not, and compares no times. The thread's
    // preview can therefore come from a message that is not among messageBodies.
    const Message* newest = nullptr;
    for (const Message& m : d.messages) {
      if (m.userId != user.userId || m.subject != t.subject) continue;
      newest = &m;
      if (!m.pulled) bodies.push_back(bodyJson(service, m));
    }
    // Besides skipping threads with nothing new, this protects the lines below: a body in the list
    // means some message matched, so newest is not null.
    if (bodies.empty()) continue;
    json s;
    s["subject"] = t.subject;
    s["title"] = t.title;
    // Messages built by dialogueMessage() are given no title, so their text stands in for it.
    s["subtitle"] = newest->title.empty() ? newest->content : newest->title;
    s["imageUrl"] = api::staticUrl(service, t.imageUrl);
    s["messageType"] = t.messageType;
    s["lastNoticeTime"] = newest->noticeTime;
    s["lastMessageId"] = newest->messageId;
    s["messageBodies"] = bodies;
    subjects.push_back(s);
  }
  return {{"messageSubjects", subjects}};
}

// Puts the smaller id first so that both sides reach the same key whoever writes. The order is
// that of strings, not numbers: "7" and "12" give "12_7" both ways round.
std::string dialogueSubject(const std::string& a, const std::string& b) { return a < b ? a + "_" + b : b + "_" + a; }

// owner is the user whose inbox gets the message, which need not be the sender. No id is set here;
// sendMessage deals with that.
Message dialogueMessage(const std::string& owner, const std::string& subject, const User& from,
                        const std::string& content) {
  Message m;
  m.userId = owner;
  m.subject = subject;
  m.content = content;
  m.fromUserId = from.userId;
  m.messageType = 0;
  return m;
}

// pulled() reaches messages only through a thread of the same user and subject, so a message
// stored without one would not be delivered. An existing thread is left alone and keeps the title
// and portrait it was made with.
void ensureDialogue(CatalogueData& d, const std::string& owner, const std::string& subject, const User& peer) {
  if (d.thread(owner, subject)) return;
  const bool support = peer.userId == supportUserId();
  d.threads.push_back({owner, subject, support ? "联系客服" : peer.nickname, peer.portraitUrl, 0});
}

}  // namespace

void installMessageRoutes(SampleService& service) {
  api::onSignedIn(service, "GET", "/portal/pullMessage",
                  [&service](const httplib::Request&, httplib::Response& res, CatalogueData& d, User& user) {
                    api::ok(res, pulled(service, d, user));
                  });

  // Each mark takes the user's messages of that type up to that id.
  api::onSignedIn(service, "POST", "/portal/markPull",
                  [](const httplib::Request& req, httplib::Response& res, CatalogueData& d, User& user) {
                    // With exceptions off, malformed JSON gives a discarded value, which is no
                    // object and ends as a bad parameter below.
                    const json body = json::parse(req.body, nullptr, false);
                    const json* marks = body.is_object() && body.contains("markPulls") ? &body["markPulls"] : nullptr;
                    if (!marks || !marks->is_array()) return api::fail(res, api::kBadParameter);
                    // All marks are checked before the second loop changes anything, so one bad
                    // mark leaves every message as it was. A missing key reads as null and fails
                    // the integer test.
                    for (const json& mark : *marks) {
                      if (!mark.is_object() || !mark.value("lastMessageId", json()).is_number_integer() ||
                          !mark.value("messageType", json()).is_number_integer())
                        return api::fail(res, api::kBadParameter);
                    }
                    for (const json& mark : *marks) {
                      const int64_t last = mark["lastMessageId"].get<int64_t>();
                      const int type = mark["messageType"].get<int>();
                      // A mark with type 0 and id 40 takes the user's type 0 messages up to and
                      // including 40; 41 stays new.
                      for (Message& m : d.messages)
                        if (m.userId == user.userId && m.messageType == type && m.messageId <= last) m.pulled = true;
                    }
                    api::ok(res);
                  });

  // The message lands in both inboxes under the dialogue's subject; its id is the answer.
  api::onSignedIn(
      service, "POST", "/portal/sendMessage",
      [](const httplib::Request& req, httplib::Response& res, CatalogueData& d, User& user) {
        api::Fields f(req);
        const auto to = f.text("toUserId"), content = f.text("content");
        if (!f.valid() || !to || !content || content->empty() || text::length(*content) > 500 || *to == user.userId)
          return api::fail(res, api::kBadParameter);
        User* peer = d.userById(*to);
        if (!peer) return api::fail(res, api::kRefused, "用户不存在");
        const std::string subject = dialogueSubject(user.userId, peer->userId);
        ensureDialogue(d, user.userId, subject, *peer);
        const int64_t id = d.addMessage(dialogueMessage(user.userId, subject, user, *content));
        // The support account gets no copy of its own: its reply goes straight into the sender's
        // inbox, under the same subject.
        if (peer->userId == supportUserId()) {
          d.addMessage(dialogueMessage(user.userId, subject, *peer, "您的留言已收到，客服会尽快回复。"));
        } else {
          ensureDialogue(d, peer->userId, subject, user);
          Message copy = dialogueMessage(peer->userId, subject, user, *content);
          // Set before addMessage() is called, so the peer's copy goes in with the id that the
          // sender is told.
          copy.messageId = id;
          d.addMessage(copy);
        }
        api::ok(res, id);
      });
}

}  // namespace sample
