// Site messages: pulling, marking as pulled, dialogue messages.

#include "service_fixture.h"

using sample_test::json;
using sample_test::ServiceTest;
namespace records = sample_test::records;

namespace {

// Follows messages from sending to pulling to marking. A pull returns the conversations that hold
// messages not yet marked, and they keep coming back until markPull reports their last message.
// Each user has a separate inbox in the service, filled by sendMessage and, for chats with
// support, by an automatic answer. Tests that count new messages therefore mark the existing ones
// first.
class MessageRoutesTest : public ServiceTest {
 protected:
  // Pulling marks nothing, so a client that loses an answer can ask again.
  json pull(const std::string& token) { return getData("/portal/pullMessage", token)["messageSubjects"]; }
  // Marks each given conversation up to its last message and returns the envelope's code. An empty
  // list sends an empty markPulls.
  int markAll(const std::string& token, const json& subjects) {
    json marks = json::array();
    for (const json& s : subjects)
      marks.push_back({{"lastMessageId", s["lastMessageId"]}, {"messageType", s["messageType"]}});
    return envelope(post("/portal/markPull", {{"markPulls", marks}}, token))["code"];
  }
  // Returns the whole envelope: code tells whether the message was accepted, and data is then its
  // id.
  json send(const std::string& token, const std::string& to, const std::string& content) {
    return envelope(post("/portal/sendMessage", {{"toUserId", to}, {"content", content}}, token));
  }
  // The pointer leads into the list passed in, so the caller must keep that list in a variable
  // while using it. Null means that no conversation has this subject.
  static const json* subject(const json& subjects, const std::string& name) {
    for (const json& s : subjects)
      if (s["subject"] == name) return &s;
    return nullptr;
  }
};

}  // namespace

TEST_F(MessageRoutesTest, PullAnswersTheUsersConversationsWithTheirTypes) {
  EXPECT_EQ(envelope(get("/portal/pullMessage"))["code"], 401);
  const json subjects = pull(signIn());
  EXPECT_EQ(sample_test::typeErrors(subjects, json::array({records::messageSubject()})), std::vector<std::string>());
  std::set<int> types;
  for (const json& s : subjects) {
    types.insert(s["messageType"].get<int>());
    // The last body in the list is the newest message, and marking its id covers the whole
    // conversation.
    EXPECT_EQ(s["lastMessageId"], s["messageBodies"].back()["messageId"]);
    // With exceptions turned off, parse gives a discarded value for bad text, for which
    // is_object() is false. An empty jumpParam is accepted too.
    for (const json& body : s["messageBodies"])
      EXPECT_TRUE(json::parse(body["jumpParam"].get<std::string>(), nullptr, false).is_object() ||
                  body["jumpParam"] == "")
          << "jumpParam is the text of a JSON object";
  }
  EXPECT_EQ(types, (std::set<int>{0, 1, 2})) << "a dialogue and two notice threads";
  const json* support = subject(subjects, "10000_10001");
  ASSERT_TRUE(support) << "the support chat's subject is the two ids, sorted as texts";
  EXPECT_EQ((*support)["messageBodies"][0]["fromUserId"], "10000");
}

TEST_F(MessageRoutesTest, MarkedMessagesAreNotPulledAgain) {
  const std::string token = signIn();
  const json subjects = pull(token);
  // Only the first conversation is marked, so the next pull must lack that one and still bring the
  // others.
  ASSERT_EQ(markAll(token, json::array({subjects[0]})), 200);
  const json after = pull(token);
  EXPECT_EQ(after.size(), subjects.size() - 1);
  EXPECT_FALSE(subject(after, subjects[0]["subject"]));
  ASSERT_EQ(markAll(token, after), 200);
  EXPECT_TRUE(pull(token).empty());
  // This mark has no messageType and gives its id as a text, and it is refused.
  EXPECT_EQ(envelope(post("/portal/markPull", {{"markPulls", json::array({{{"lastMessageId", "9"}}})}}, token))["code"],
            501);
  EXPECT_EQ(pull(signIn(sample::ids::kPoorMobile, sample::ids::kPoorPassword)).size(), 1u)
      << "each user has an inbox of their own";
}

TEST_F(MessageRoutesTest, SupportAnswersEveryMessage) {
  const std::string token = signIn();
  // Empties the inbox first, so that the next pull shows only the new exchange.
  markAll(token, pull(token));
  const json sent = send(token, "10000", "你好，请问怎么充值？");
  ASSERT_EQ(sent["code"], 200);
  ASSERT_TRUE(sent["data"].is_number_integer());
  const json subjects = pull(token);
  ASSERT_EQ(subjects.size(), 1u);
  EXPECT_EQ(subjects[0]["subject"], "10000_10001");
  EXPECT_EQ(subjects[0]["messageType"], 0);
  const json& bodies = subjects[0]["messageBodies"];
  // The sent message and support's answer, in that order. The answer is already there at the first
  // pull after sending.
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0]["messageId"], sent["data"]);
  EXPECT_EQ(bodies[0]["fromUserId"], "10001");
  EXPECT_EQ(bodies[1]["fromUserId"], "10000");
  // Writing to oneself is a bad request, an unknown receiver is a failed one, and a signed-out
  // sender is turned away.
  EXPECT_EQ(send(token, "10001", "自己")["code"], 501);
  EXPECT_EQ(send(token, "424242", "谁")["code"], 600);
  EXPECT_EQ(send("", "10000", "hi")["code"], 401);
}

TEST_F(MessageRoutesTest, MessagesBetweenUsersReachBothInboxes) {
  const std::string reader = signIn();
  const std::string other = signIn(sample::ids::kPoorMobile, sample::ids::kPoorPassword);
  const json id = send(reader, "10002", "一起看青石记吗")["data"];
  // Kept in a variable because subject() returns a pointer into it.
  const json inbox = pull(other);
  const json* theirs = subject(inbox, "10001_10002");
  ASSERT_TRUE(theirs);
  EXPECT_EQ((*theirs)["messageBodies"][0]["messageId"], id) << "one message, one id in both inboxes";
  // The title names the other party: in the inbox of 10002 it is the sender, 10001.
  EXPECT_EQ((*theirs)["title"], "书友10001");
}
