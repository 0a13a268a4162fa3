// Accounts: sign-in by password or SMS code, registration, the WeChat sign-in,
// the profile, its edit and the deletion of the account. The phone number and
// the password arrive AES-encrypted.

#include "api.h"
#include "catalogue.h"
#include "routes.h"
#include "sample_service.h"
#include "text_gen.h"

#include <algorithm>
#include <cctype>

namespace sample {
namespace {

using api::json;

// The length test comes first, so mobile[0] is read on a string known to hold 11 bytes. isdigit
// takes an unsigned char because negative values are undefined for it.
bool validPhone(const std::string& mobile) {
  return mobile.size() == 11 && mobile[0] == '1' &&
         std::all_of(mobile.begin(), mobile.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Gives both outcomes of a sign-in the same keys: result "0" comes with a token and a user, "1"
// with neither. An empty token and a null user become JSON null, and menus is then an empty array.
json loginData(const SampleService& service, const std::string& result, const std::string& msg,
               const std::string& token, const User* user, bool isNewUser) {
  json data;
  data["result"] = result;
  data["msg"] = msg;
  data["token"] = token.empty() ? json(nullptr) : json(token);
  data["qvUser"] = user ? api::userJson(service, *user, true) : json(nullptr);
  data["isNewUser"] = isNewUser;
  data["menus"] = user ? json::array({{{"url", "/message"}, {"nodeType", 1}}}) : json::array();
  return data;
}

// A refusal is sent through api::ok with result "1" in its data, while malformed input goes
// through api::fail.
void refuse(const SampleService& service, httplib::Response& res, const std::string& msg) {
  api::ok(res, loginData(service, "1", msg, "", nullptr, false));
}

void signIn(const SampleService& service, httplib::Response& res, CatalogueData& d, User& user, bool isNewUser) {
  const std::string token = d.signIn(user);
  api::ok(res, loginData(service, "0", "登录成功", token, &user, isNewUser));
}

// The new id is one above the highest in the list: ids 3 and 7 give 8, an empty list gives 1. The
// phone is not looked up here, so the caller must know that it is free.
User& registerUser(CatalogueData& d, const std::string& mobile, const std::string& password,
                   const std::string& nickname) {
  int64_t id = 0;
  for (const User& u : d.users) id = std::max(id, u.id);
  User u;
  u.id = id + 1;
  u.userId = std::to_string(u.id);
  u.mobile = mobile;
  u.password = password;
  u.nickname = nickname.empty() ? "书友" + u.userId : nickname;
  u.portraitUrl = "avatars/" + u.userId + ".png";
  u.createTime = u.updateTime = nowText();
  d.users.push_back(u);
  // Refers to the stored element rather than the local u, so the caller signs in the account that
  // the catalogue holds.
  return d.users.back();
}

// The clear text of an encrypted field; none when it is missing or does not decrypt.
std::optional<std::string> decrypted(const SampleService& service, const std::optional<std::string>& cipher) {
  if (!cipher) return std::nullopt;
  try {
    return service.decrypt(*cipher);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// loginType 0 phone and password, 1 phone and SMS code (a new phone registers), 2 registration
// with phone, password and nickname.
void mobileLogin(SampleService& service, const httplib::Request& req, httplib::Response& res) {
  api::Fields f(req);
  const auto type = f.integer("loginType");
  const auto mobile = decrypted(service, f.text("mobile"));
  // Kept beside pwd, which is empty both for a missing field and for one that does not decrypt.
  // The check below lets a code sign-in leave the password out but rejects one that cannot be
  // read.
  const auto cipherPwd = f.text("pwd");
  const auto pwd = decrypted(service, cipherPwd);
  const auto smsCode = f.text("smsCode");
  const std::string nickname = f.text("nickname").value_or("");
  if (!f.valid() || !type || *type < 0 || *type > 2 || !mobile || (cipherPwd && !pwd) || (*type != 1 && !pwd))
    return api::fail(res, api::kBadParameter);
  if (!validPhone(*mobile)) return api::fail(res, api::kBadPhone);
  service.catalogue().with([&](CatalogueData& d) {
    User* user = d.userByMobile(*mobile);
    if (*type == 0) {
      if (!user || user->password != *pwd) return refuse(service, res, "手机号或密码错误");
      return signIn(service, res, d, *user, false);
    }
    // The registration form sends no code ("" or none); a code it does send must be the one sent.
    const bool codeNeeded = *type == 1 || (smsCode && !smsCode->empty());
    if (codeNeeded) {
      const auto sent = d.smsCodes.find(*mobile);
      if (!smsCode || sent == d.smsCodes.end() || sent->second != *smsCode) return refuse(service, res, "验证码错误");
      // A code works once: it goes as soon as it matches, even if the registration is then refused
      // because the phone is taken.
      d.smsCodes.erase(sent);
    }
    if (*type == 2 && user) return refuse(service, res, "手机号已注册");
    const bool isNew = !user;
    // For type 2 user is null here, as a taken phone was refused above. For type 1 an unknown
    // phone gets an account, with an empty password unless one was sent.
    User& account = user ? *user : registerUser(d, *mobile, pwd.value_or(""), nickname);
    signIn(service, res, d, account, isNew);
  });
}

}  // namespace

// The handlers hold service by reference, so it must outlive the routes. Those under onApi open
// the catalogue themselves; those under onSignedIn are handed its data and the user.
void installUserRoutes(SampleService& service) {
  service.onApi("POST", "/portal/mobileLogin",
                [&service](const httplib::Request& req, httplib::Response& res) { mobileLogin(service, req, res); });

  // A code "wx-<userId>" stands for that user's WeChat authorisation.
  service.onApi("POST", "/portal/wxLogin", [&service](const httplib::Request& req, httplib::Response& res) {
    api::Fields f(req);
    const auto code = f.text("code");
    if (!f.valid() || !code) return api::fail(res, api::kBadParameter);
    service.catalogue().with([&](CatalogueData& d) {
      // rfind at position 0 tests just the prefix: "wx-12" looks up user "12", and a code with
      // another start finds nobody.
      User* user = code->rfind("wx-", 0) == 0 ? d.userById(code->substr(3)) : nullptr;
      if (!user || user->mobile.empty()) return refuse(service, res, "认证失败");
      signIn(service, res, d, *user, false);
    });
  });

  service.onApi("POST", "/portal/getMobileCode", [&service](const httplib::Request& req, httplib::Response& res) {
    api::Fields f(req);
    const auto mobile = decrypted(service, f.text("mobile"));
    if (!f.valid() || !mobile) return api::fail(res, api::kBadParameter);
    if (!validPhone(*mobile)) return api::fail(res, api::kBadPhone);
    // Replaces an earlier code for the phone. No account is needed yet, since mobileLogin can
    // register the phone with this code.
    service.catalogue().with([&](CatalogueData& d) { d.smsCodes[*mobile] = ids::kSmsCode; });
    api::ok(res);
  });

  api::onSignedIn(service, "POST", "/portal/getUserInfo",
                  [&service](const httplib::Request&, httplib::Response& res, CatalogueData&, User& user) {
                    api::ok(res, api::userJson(service, user, true));
                  });

  api::onSignedIn(
      service, "POST", "/portal/editUserInfo",
      [](const httplib::Request& req, httplib::Response& res, CatalogueData&, User& user) {
        api::Fields f(req);
        const auto userId = f.text("userId"), nickname = f.text("nickname");
        // A missing userId compares unequal to user.userId, so it is rejected too. The limit
        // counts code points, not bytes: 20 Chinese characters of 3 bytes each pass.
        if (!f.valid() || userId != user.userId || !nickname || nickname->empty() || text::length(*nickname) > 20)
          return api::fail(res, api::kBadParameter);
        user.nickname = *nickname;
        user.updateTime = nowText();
        api::ok(res);
      });

  api::onSignedIn(service, "POST", "/portal/deleteAccount",
                  [](const httplib::Request&, httplib::Response& res, CatalogueData& d, User& user) {
                    d.removeUser(user.userId);
                    api::answer(res, 200, "注销成功");
                  });
}

}  // namespace sample
