// Accounts: sign-in forms, the token, the profile and its end.

#include "service_fixture.h"

using sample_test::json;
using sample_test::ServiceTest;
namespace ids = sample::ids;
namespace records = sample_test::records;

namespace {

// These tests sign accounts in, follow the tokens they get and check how sign-in, registration,
// editing and deletion answer. A reply has two levels: the envelope's code, and a result inside
// data. A wrong password still arrives with code 200 and result "1", while malformed input gets a
// code such as 501 or 802. Steps inside a case depend on their order, because SMS codes are used
// up and accounts come into being or end along the way.
class UserRoutesTest : public ServiceTest {
 protected:
  // The parameters are json so that a case can send null or a wrong type, such as "0" in place of
  // 0. Callers encrypt mobile and pwd themselves, which lets one case send the phone number in
  // clear. The empty string before the headers is the token, as nobody is signed in yet.
  json login(json mobile, json pwd, json type, json smsCode = nullptr, json nickname = nullptr) {
    return envelope(
        post("/portal/mobileLogin",
             {{"smsCode", smsCode}, {"mobile", mobile}, {"nickname", nickname}, {"pwd", pwd}, {"loginType", type}}, "",
             {{"device", R"({"mobileId":"m"})"}}));
  }
  // Encrypts the number itself, unlike login, and gives back only the envelope's code: 200 for
  // ids::kUserMobile, 802 for "123".
  int askCode(const std::string& mobile) {
    return envelope(post("/portal/getMobileCode", {{"mobile", encrypted(mobile)}}))["code"];
  }
};

// Every endpoint that needs a signed-in user, with a body it accepts.
struct SignedInCall {
  const char* method;
  const char* path;
  // Read only for POST entries; the loop sends a GET without it, its parameters being in the path.
  json body;
};

// One token serves the whole list, so deleteAccount must stay last: it ends the token, and an
// entry after it would answer 401 even when signed in.
std::vector<SignedInCall> signedInCalls() {
  return {{"POST", "/portal/getUserInfo", nullptr},
          {"POST", "/portal/editUserInfo", {{"userId", "10001"}, {"nickname", "新名字"}}},
          {"GET", "/portal/obtainUserCollectsBookIds", nullptr},
          {"GET", "/portal/doCollect?bookId=4001", nullptr},
          {"GET", "/portal/cancelCollection?bookId=4001", nullptr},
          {"POST", "/portal/history", {{"pageSize", 20}, {"pageNum", 1}}},
          {"POST", "/portal/historyBookChapter", nullptr},
          {"GET", "/portal/doHistory?bookId=2001&chapterId=200101", nullptr},
          {"POST", "/portal/postComments", {{"content", "好"}, {"subjectId", "2001"}}},
          {"POST",
           "/portal/postSectionComments",
           {{"content", "好"}, {"subjectId", "2001_200101_x"}, {"bookId", "2001"}, {"chapterId", "200101"}}},
          {"POST", "/portal/evaluate", {{"commentId", 1001}, {"type", "1"}, {"action", "1"}}},
          {"POST", "/portal/tipOff", {{"commentId", 1001}, {"content", "广告"}}},
          {"GET", "/portal/pullMessage", nullptr},
          {"POST", "/portal/markPull", {{"markPulls", json::array()}}},
          {"POST", "/portal/sendMessage", {{"toUserId", "10000"}, {"content", "你好"}}},
          {"POST", "/portal/payment", {{"type", "1"}, {"bookId", "1001"}, {"itemId", "100101"}}},
          {"POST", "/portal/queryTopUpInfo", nullptr},
          {"POST", "/portal/preparePay", {{"id", "r6"}, {"payType", "ALIPAY"}, {"aggrPayType", "DIRECT"}}},
          {"POST", "/portal/queryPayResult", {{"payOrderId", "PO1"}}},
          {"POST", "/portal/queryOrderPage", {{"pageNum", "1"}, {"type", nullptr}}},
          {"POST", "/portal/delComments", {{"commentId", 1001}}},
          {"POST", "/portal/deleteAccount", nullptr}};
}

}  // namespace

// Sends every entry three times: with no token, with an unknown one and with a valid one. The last
// check asks only for something other than 401, so an entry may still be refused for another
// reason.
TEST_F(UserRoutesTest, SignedInEndpointsAnswer401WithoutAValidToken) {
  const std::string token = signIn();
  for (const SignedInCall& call : signedInCalls()) {
    // All entries share the same assertions, so the path in the trace tells which one failed.
    SCOPED_TRACE(call.path);
    for (const std::string& bad : {std::string(), std::string("not-a-token")}) {
      // Wrapping the method in std::string compares its text; two const char pointers would
      // compare addresses.
      const auto res = std::string(call.method) == "GET" ? get(call.path, bad) : post(call.path, call.body, bad);
      const json e = envelope(res);
      EXPECT_EQ(e["code"], 401);
      EXPECT_EQ(e["message"], "未登录");
    }
    const auto res = std::string(call.method) == "GET" ? get(call.path, token) : post(call.path, call.body, token);
    EXPECT_NE(envelope(res)["code"], 401);
  }
}

TEST_F(UserRoutesTest, PasswordSignInGivesATokenAndTheProfile) {
  const json data = login(encrypted(ids::kUserMobile), encrypted(ids::kUserPassword), 0)["data"];
  // Comparing with an empty vector, instead of asking whether it is empty, makes a failure print
  // the mismatches.
  EXPECT_EQ(sample_test::typeErrors(data, {{"result", "text"},
                                           {"msg", "text"},
                                           {"token", "text"},
                                           {"qvUser", records::qvUser()},
                                           {"isNewUser", "boolean"},
                                           {"menus", json::array({json{{"url", "text"}, {"nodeType", "integer"}}})}}),
            std::vector<std::string>());
  EXPECT_EQ(data["result"], "0");
  EXPECT_EQ(data["qvUser"]["userId"], ids::kUserId);
  EXPECT_EQ(data["qvUser"]["pwd"], "") << "no password ever leaves the service";
  // Reading the profile with the new token proves that it opens a session, not just that one was
  // sent.
  const json user = profile(data["token"]);
  EXPECT_EQ(sample_test::typeErrors(user, records::qvUser()), std::vector<std::string>());
  EXPECT_EQ(user["balance"], 500);
  EXPECT_EQ(user["mobile"], ids::kUserMobile);
  EXPECT_EQ(service.requestsTo("/portal/mobileLogin").back().header("device"), R"({"mobileId":"m"})");
}

TEST_F(UserRoutesTest, RefusedSignInsSayWhy) {
  const json wrong = login(encrypted(ids::kUserMobile), encrypted("654321"), 0);
  EXPECT_EQ(wrong["code"], 200);
  EXPECT_EQ(wrong["data"]["result"], "1");
  EXPECT_TRUE(wrong["data"]["token"].is_null());
  EXPECT_EQ(login(ids::kUserMobile, encrypted(ids::kUserPassword), 0)["code"], 501) << "the phone number in clear";
  // This number is encrypted as it should be, so the refusal is about the number itself and has a
  // code of its own, 802 and not 501.
  EXPECT_EQ(login(encrypted("12345"), encrypted("x"), 0)["code"], 802);
  // An integer, but none of the types used in these cases: 0 with a password, 1 with an SMS code,
  // 2 to register.
  EXPECT_EQ(login(encrypted(ids::kUserMobile), encrypted(ids::kUserPassword), 7)["code"], 501);
  EXPECT_EQ(login(encrypted(ids::kUserMobile), encrypted(ids::kUserPassword), "0")["code"], 501)
      << "loginType is an integer";
}

TEST_F(UserRoutesTest, SmsCodesSignInOnceAndRegisterNewPhones) {
  EXPECT_EQ(login(encrypted(ids::kUserMobile), nullptr, 1, ids::kSmsCode)["data"]["result"], "1")
      << "no code was asked for";
  EXPECT_EQ(askCode("123"), 802);
  ASSERT_EQ(askCode(ids::kUserMobile), 200);
  // A wrong try does not spend the code: the next sign-in, with the right one, still succeeds.
  EXPECT_EQ(login(encrypted(ids::kUserMobile), nullptr, 1, "000000")["data"]["result"], "1");
  const json known = login(encrypted(ids::kUserMobile), nullptr, 1, ids::kSmsCode)["data"];
  EXPECT_EQ(known["result"], "0");
  EXPECT_FALSE(known["isNewUser"]);
  EXPECT_EQ(login(encrypted(ids::kUserMobile), nullptr, 1, ids::kSmsCode)["data"]["result"], "1") << "used up";

  ASSERT_EQ(askCode("13500000005"), 200);
  const json fresh = login(encrypted("13500000005"), encrypted("pw"), 2, ids::kSmsCode, "新读者")["data"];
  EXPECT_EQ(fresh["result"], "0");
  EXPECT_TRUE(fresh["isNewUser"]);
  EXPECT_EQ(fresh["qvUser"]["nickname"], "新读者");
  // The password given at registration works for a plain password sign-in afterwards.
  EXPECT_EQ(login(encrypted("13500000005"), encrypted("pw"), 0)["data"]["result"], "0");
  // A new code is asked for because the earlier one was used up; otherwise the refusal below could
  // come from the code and not from the existing account.
  ASSERT_EQ(askCode("13500000005"), 200);
  EXPECT_EQ(login(encrypted("13500000005"), encrypted("pw"), 2, ids::kSmsCode, "再来")["data"]["result"], "1")
      << "registered already";
}

// The sign-in page registers with a phone, a password and a nickname, and no code.
TEST_F(UserRoutesTest, RegistrationAsTheFormSendsItNeedsNoCodeButAWrongCodeIsRefused) {
  // An empty smsCode counts as none given and registration goes through, whereas "000000" below is
  // checked and refused.
  const json fresh = login(encrypted("13500000006"), encrypted("pw6"), 2, "", "晚读者")["data"];
  EXPECT_EQ(fresh["result"], "0");
  EXPECT_TRUE(fresh["isNewUser"]);
  EXPECT_EQ(profile(fresh["token"])["nickname"], "晚读者");
  EXPECT_EQ(login(encrypted("13500000006"), encrypted("pw6"), 0)["data"]["result"], "0");

  const json again = login(encrypted("13500000006"), encrypted("pw6"), 2, "", "又来")["data"];
  EXPECT_EQ(again["result"], "1");
  EXPECT_EQ(again["msg"], "手机号已注册");
  // Uses a phone not registered before, so that the refusal can only be about the code.
  const json wrongCode = login(encrypted("13500000007"), encrypted("pw7"), 2, "000000", "新人")["data"];
  EXPECT_EQ(wrongCode["result"], "1");
  EXPECT_EQ(wrongCode["msg"], "验证码错误");
  EXPECT_EQ(login(encrypted("13500000007"), encrypted("pw7"), 1, "")["data"]["result"], "1")
      << "a sign-in by code needs the code";
}

// Deletion comes last, since it ends both the token and the password sign-in that the earlier
// steps rely on.
TEST_F(UserRoutesTest, ProfileEditsAndTheAccountsDeletion) {
  const std::string token = signIn();
  EXPECT_EQ(envelope(post("/portal/editUserInfo", {{"userId", "10001"}, {"nickname", "夜读人"}}, token))["code"], 200);
  EXPECT_EQ(profile(token)["nickname"], "夜读人");
  EXPECT_EQ(envelope(post("/portal/editUserInfo", {{"userId", "10002"}, {"nickname", "冒名"}}, token))["code"], 501)
      << "only one's own profile";
  EXPECT_EQ(envelope(post("/portal/deleteAccount", nullptr, token))["code"], 200);
  EXPECT_EQ(envelope(post("/portal/getUserInfo", nullptr, token))["code"], 401);
  EXPECT_EQ(login(encrypted(ids::kUserMobile), encrypted(ids::kUserPassword), 0)["data"]["result"], "1");
}

TEST_F(UserRoutesTest, WeChatCodesStandForTheirUser) {
  // The token is followed to its profile, which shows that the code led to the right user and not
  // merely to some session.
  const json data = postData("/portal/wxLogin", {{"code", "wx-10001"}});
  EXPECT_EQ(data["result"], "0");
  EXPECT_EQ(profile(data["token"])["userId"], ids::kUserId);
  EXPECT_EQ(postData("/portal/wxLogin", {{"code", "anything"}})["result"], "1");
}
