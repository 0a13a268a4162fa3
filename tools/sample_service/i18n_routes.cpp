// The languages the service offers and their text tables.

#include "api.h"
#include "routes.h"
#include "sample_service.h"

namespace sample {
namespace {

using api::json;

// One row of the language list. The pointers refer to string literals, so rows are never freed;
// code is what a request names and what tableOf looks up.
struct Language {
  const char* name;
  const char* code;
  const char* language;
  const char* country;
};

// The order here is the order of the list that loadLanguageType answers. A new row also needs a
// branch in tableOf, or its table is an empty object.
const Language kLanguages[] = {
    {"简体中文", "zh_CN", "zh", "CN"}, {"English", "en_US", "en", "US"}, {"繁體中文", "zh_TW", "zh", "TW"}};

// The braces become a JSON object only because each element is a pair that starts with a string; a
// single entry of another shape would turn the whole value into an array. The "{}" inside a text
// is passed on as it stands, not filled in here.
json englishTable() {
  return {{"loadMore", "More"},
          {"serializing", "Ongoing"},
          {"finished", "Completed"},
          {"summaryChapter", "{} chapters"},
          {"author", "Author:"},
          {"desc", "About:"},
          {"removeBookshelf", "Remove from shelf"},
          {"addBookshelf", "Add to shelf"},
          {"readNow", "Read now"},
          {"comment", "Comments"},
          {"inTotal", "- {} in total"},
          {"aiListeningToBooks", "AI narration"},
          {"listeningToBooks", "Listen"},
          {"catalogue", "Contents"},
          {"goOn", "Continue"},
          {"chapterNumber", "Chapter {}"},
          {"aboutVersion:", "Version:"},
          {"feedbackContact", "Contact"},
          {"settingTitle", "Settings"},
          {"settingLanguage", "Language"},
          {"settingLanguageDefault", "System default"},
          {"settingCache", "Clear cache"},
          {"settingCacheCompute", "Calculating..."},
          {"settingExitLogin", "Sign out"},
          {"settingPrivacyAgreement", "Privacy policy"},
          {"settingUserAgreement", "User agreement"},
          {"settingLogOff", "Delete account"},
          {"historyTitle", "Reading history"},
          {"drawingBoard", "Drawing board"},
          {"userNickname", "Nickname"},
          {"loginMailOrMobile", "Email or phone"},
          {"loginMobile", "Phone"},
          {"loginPwd", "Password"},
          {"loginVoucher", "Code"},
          {"second", "s"},
          {"getLoginVoucher", "Get code"},
          {"loginButton", "Sign in"},
          {"registerButton", "Register"},
          {"plsFurnishComplete", "Please fill in every field"},
          {"registerServiceTerms", "I have read and agree to the terms"},
          {"registerNotServiceTerms", "Please agree to the terms~"},
          {"homeMy", "Me"},
          {"homeBookshelf", "Shelf"},
          {"homeRecommend", "Featured"},
          {"homePopular", "Popular"},
          {"homeRank", "Ranks"},
          {"tabHome", "Home"},
          {"homeImport", "Import"},
          {"Category", "Categories"},
          {"search", "Search"},
          {"refreshComplete", "Refreshed"},
          {"refreshNoData", "No more"},
          {"refreshError", "Loading failed!"},
          {"refreshPull", "Pull to load"},
          {"readfontSize", "Font size:"},
          {"readBackground", "Background:"},
          {"turnPage", "Page turn:"},
          {"turnPageSimulation", "Curl"},
          {"turnPageCover", "Cover"},
          {"turnPageDropdown", "Scroll"},
          {"collectTitle", "My collection"},
          {"enter", "OK"},
          {"quit", "Cancel"},
          {"shareSaveLocal", "Save to device"},
          {"saveSuccess", "Saved"},
          {"saveFail", "Saving failed"},
          {"tabWechatSwitch", "Shuffle"},
          {"homeCollect", "Collection"},
          {"homeHistory", "History"},
          {"homeUserInfo", "Profile"},
          {"homeAbout", "About"},
          {"webEditHint", "Say something..."},
          {"webNotComment", "Comments are not supported here"},
          {"collectSuccess", "Added to collection"},
          {"collectQuit", "Removed from collection"},
          {"notSupportLikes", "Likes are not supported here~"},
          {"loading", "Loading..."},
          {"contribution", "Tip"},
          // Channel names of the page configuration go through the tables too.
          {"推荐", "Featured"},
          {"漫画", "Comics"},
          {"听书", "Audio"},
          {"排行", "Ranks"}};
}

// The two Chinese tables hold only a few keys and are not filled up from the English one, so a
// client gets just what is listed for its code.
json tableOf(const std::string& code) {
  if (code == "en_US") return englishTable();
  if (code == "zh_TW")
    return {{"homeBookshelf", "書架"}, {"search", "搜尋"}, {"settingTitle", "設定"}, {"排行", "排行榜"}};
  // The outer braces matter even for one pair: without them the result would be an array of two
  // strings.
  if (code == "zh_CN") return {{"homeRank", "排行"}};
  // An explicit object, because a default json value would be written as null and not as {}.
  return json::object();
}

// The value starts as null and becomes an object with the first key. Both routes use this
// function, so a language looks the same in either answer.
json language(const Language& l) {
  json j;
  j["name"] = l.name;
  j["code"] = l.code;
  j["language"] = l.language;
  j["country"] = l.country;
  return j;
}

}  // namespace

// The handlers capture nothing and only read constant data, so they need no lock and do not depend
// on the service's lifetime.
void installI18nRoutes(SampleService& service) {
  service.onApi("GET", "/portal/loadLanguageType", [](const httplib::Request&, httplib::Response& res) {
    json list = json::array();
    for (const Language& l : kLanguages) list.push_back(language(l));
    api::ok(res, list);
  });

  // A list of one language with its table; an unknown language gives an empty list.
  service.onApi("GET", "/portal/loadLanguageInfo", [](const httplib::Request& req, httplib::Response& res) {
    api::Fields f(req);
    const auto code = f.text("code");
    // A request without a code fails here, while a code that matches no row passes and ends with
    // an empty list and a success answer.
    if (!f.valid() || !code) return api::fail(res, api::kBadParameter);
    json list = json::array();
    for (const Language& l : kLanguages) {
      // The whole code has to match: "en_US" finds a row, "en" does not.
      if (*code != l.code) continue;
      json entry = language(l);
      // Only this route adds the table; the list of all languages stays short without it.
      entry["info"] = tableOf(l.code);
      list.push_back(entry);
    }
    api::ok(res, list);
  });
}

}  // namespace sample
