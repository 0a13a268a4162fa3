/*
 * Follows texts from key to display and a language choice from the tap to the next start. The
 * first fixture works on the store and the tables directly; the second adds a sample service, so
 * that choices go through real requests and answers arrive while the test spins the event loop.
 * The store links the parts: a new instance takes its tables and locale from it, and a finished
 * choice writes both back.
 */
#include "common/values/i18n/translation.h"

#include <gtest/gtest.h>

#include "common/services/storage_service.h"
#include "common/utils/net/net_fixture.h"
#include "data/entities/language.h"
#include "support/async.h"
#include "support/settle_requests.h"

#include <QSignalSpy>

namespace {

using testing_support::await;
using testing_support::spinUntil;

// A fresh store, optionally holding values, and the instance made over it.
class TranslationTest : public ::testing::Test {
 protected:
  void SetUp() override { await(StorageService::init()); }

  // Has to be called before made() when the instance should see the value, since stored tables are
  // read as the instance is made.
  static void store(const char* key, const QString& value) { await(StorageService::to().setString(key, value)); }

  static Translation& made() { return *await(Translation::getInstance()); }

  // Builds an answer as the server would send it. The key and text go through UTF-8 because the
  // sources hold Chinese literals; codes are plain Latin.
  static LanguageResponse table(const char* code, std::initializer_list<std::pair<const char*, const char*>> texts) {
    LanguageResponse answer;
    answer.code = QString::fromLatin1(code);
    for (const auto& [key, text] : texts) answer.info.insert(QString::fromUtf8(key), QString::fromUtf8(text));
    return answer;
  }
};

TEST_F(TranslationTest, TheBuiltInTableCarriesTheTextsViewsLookUp) {
  const std::pair<const char*, const char*> texts[] = {
      {"homeBookshelf", "书架"},
      {"search", "搜索"},
      {"refreshNoData", "没有更多啦"},
      {"loginMobile", "手机号"},
      {"loginPwd", "密码"},
      {"loginVoucher", "验证码"},
      {"userNickname", "昵称"},
      {"getLoginVoucher", "获取验证码"},
      {"second", "秒"},
      {"loginButton", "登录"},
      {"registerButton", "注册"},
      {"plsFurnishComplete", "请填写完整"},
      {"registerServiceTerms", "已阅读并同意服务条款"},
      {"registerNotServiceTerms", "请同意服务条款～"},
      {"settingUserAgreement", "用户协议"},
      {"settingPrivacyAgreement", "隐私协议"},
      {"historyTitle", "阅读历史"},
      {"drawingBoard", "画板"},
      {"settingTitle", "设置"},
      {"feedbackContact", "联系方式"},
      {"settingCache", "清除缓存"},
      {"settingCacheCompute", "正在计算..."},
      {"settingExitLogin", "退出登录"},
      {"settingLogOff", "注销"},
      {"settingLanguage", "语言"},
      {"aboutVersion:", "版本:"},
      {"loadMore", "更多"},
      {"contribution", "打赏"},
      {"webEditHint", "说点什么吧..."},
      {"notSupportLikes", "暂不支持点赞哟~"},
      // Names from the server that are no key show unchanged.
      {"推荐", "推荐"},
      {"no such key", "no such key"},
  };
  // Before the instance exists (a view built early) and after.
  for (const bool instanceMade : {false, true}) {
    // Setting the locale keeps the result independent of the device's language.
    if (instanceMade) made().setLocale(AppLocale{QStringLiteral("zh"), QStringLiteral("CN")});
    for (const auto& [key, text] : texts) {
      // In the first round no call here has made an instance, so tr has to answer from the
      // built-in table alone.
      EXPECT_EQ(Translation::tr(QString::fromUtf8(key)), QString::fromUtf8(text)) << key;
    }
  }
}

TEST_F(TranslationTest, ANumberFillsEveryPlaceholder) {
  const std::tuple<const char*, qint64, const char*> cases[] = {
      {"summaryChapter", 12, "共12章"},
      {"chapterNumber", 3, "第3章"},
      {"inTotal", 0, "- 共 0 条"},
      {"loadMore", 7, "更多"},  // a text without "{}" stays
  };
  for (const auto& [key, value, text] : cases) EXPECT_EQ(Translation::tr(key, value), QString::fromUtf8(text)) << key;

  Translation& translation = made();
  // Both placeholders receive the same number, 12, as the text below shows. The table goes in
  // before the locale is switched, so the English text is there for the first lookup.
  translation.updateInfo({table("en_US", {{"summaryChapter", "{} chapters, {} to go"}})});
  translation.setLocale(AppLocale{QStringLiteral("en"), QStringLiteral("US")});
  EXPECT_EQ(Translation::tr(QStringLiteral("summaryChapter"), 12), QStringLiteral("12 chapters, 12 to go"));
}

TEST_F(TranslationTest, ALocaleFallsBackToItsLanguageThenToTheBuiltInTableThenToTheKey) {
  Translation& translation = made();
  translation.updateInfo({
      table("en_US", {{"loadMore", "More"}, {"onlyEnglish", "Only in English"}}),
      table("zh_TW", {{"loadMore", "更多(繁)"}, {"onlyTraditional", "繁體"}}),
      table("fr", {{"loadMore", "Plus"}}),
  });
  struct Case {
    AppLocale locale;
    const char* key;
    const char* text;
  };
  // The order is the locale's own table, a table of the same language, the built-in text and at
  // last the key. en_GB thus finds the en_US text and zh_HK a key that zh_TW alone has. Tables of
  // other languages are not searched: de_DE gets "onlyEnglish" back as the bare key although
  // English has a text for it.
  const Case cases[] = {
      {{"en", "US"}, "loadMore", "More"},
      {{"en", "US"}, "contribution", "打赏"},  // missing in English: the built-in text
      {{"en", "GB"}, "loadMore", "More"},      // another country of the language
      {{"zh", "TW"}, "loadMore", "更多(繁)"},
      {{"zh", "HK"}, "onlyTraditional", "繁體"},
      {{"fr", "FR"}, "loadMore", "Plus"},  // a table named by its language alone
      {{"de", "DE"}, "loadMore", "更多"},  // no table of the language
      {{"C", ""}, "loadMore", "更多"},     // the "C" locale of a bare system
      {{"de", "DE"}, "onlyEnglish", "onlyEnglish"},
  };
  QSignalSpy changed(&translation, &Translation::changed);
  for (const Case& c : cases) {
    translation.setLocale(c.locale);
    EXPECT_EQ(Translation::tr(QString::fromLatin1(c.key)), QString::fromUtf8(c.text)) << c.locale.name().toStdString();
  }
  // The exact count is left open, as some cases set the locale that is already in force.
  EXPECT_GE(changed.count(), 1);
}

TEST_F(TranslationTest, StoredTablesTakeThePlaceOfTheTablesOfTheirCode) {
  // A number becomes its text, "3", and a null entry is dropped, so the stored zh_CN table ends up
  // with two keys.
  store(StorageKeys::kLanguageInfo,
        QStringLiteral(R"({"zh_CN":{"loadMore":"更多!","count":3,"gone":null},"en_US":{"loadMore":"More"}})"));
  Translation& translation = made();
  EXPECT_EQ(translation.keys().value(QStringLiteral("zh_CN")),
            (Translation::Table{{QStringLiteral("loadMore"), QStringLiteral("更多!")},
                                {QStringLiteral("count"), QStringLiteral("3")}}));
  translation.setLocale(AppLocale{QStringLiteral("zh"), QStringLiteral("CN")});
  // A stored table replaces the built-in one as a whole, so a key it lacks falls through to the
  // key itself. An answer from the server is merged instead, as a later test shows.
  EXPECT_EQ(Translation::tr(QStringLiteral("finished")), QStringLiteral("finished")) << "the whole table was replaced";
  translation.setLocale(AppLocale{QStringLiteral("en"), QStringLiteral("US")});
  EXPECT_EQ(Translation::tr(QStringLiteral("loadMore")), QStringLiteral("More"));
}

TEST_F(TranslationTest, DamagedStoredTablesLeaveTheOthersAndTheBuiltInTextsInPlace) {
  // The codes are those expected to remain, in ascending order. In the last case en_US holds a
  // string where an object is needed and is dropped, while fr next to it is kept.
  const std::pair<QString, QStringList> cases[] = {
      {QStringLiteral("not json"), {QStringLiteral("zh_CN")}},
      {QStringLiteral(R"(["zh_CN"])"), {QStringLiteral("zh_CN")}},
      {QStringLiteral(R"({"en_US":"More","fr":{"loadMore":"Plus"}})"), {QStringLiteral("fr"), QStringLiteral("zh_CN")}},
  };
  for (const auto& [stored, codes] : cases) {
    store(StorageKeys::kLanguageInfo, stored);
    // A start of its own for each stored value.
    delete Translation::instance();
    // The old instance is deleted after the value is stored, so this one is made from the new
    // value. In the first round there may be nothing to delete, which is fine for a null pointer.
    Translation& translation = made();
    EXPECT_EQ(translation.keys().keys(), codes) << stored.toStdString();
    EXPECT_EQ(translation.keys().value(QStringLiteral("zh_CN")).value(QStringLiteral("finished")),
              QStringLiteral("已完结"));
  }
}

TEST_F(TranslationTest, TheStoredLanguageChoosesTheFirstFramesLocale) {
  struct Case {
    const char* stored;
    std::optional<AppLocale> locale;  // none: the device's
  };
  // A stored language counts only with both a language and a country. Empty fields, a wrong type
  // and broken JSON lead to the device's locale, just like an empty store.
  const Case cases[] = {
      {"", std::nullopt},
      {R"({"name":"English","language":"en","country":"US","isSelect":true})", AppLocale{"en", "US"}},
      {R"({"name":"中文","language":"zh","country":"","isSelect":true})", std::nullopt},
      {R"({"name":"跟随系统","language":"","country":"","isSelect":true})", std::nullopt},
      {R"({"name":1})", std::nullopt},
      {"{broken", std::nullopt},
  };
  for (const Case& c : cases) {
    store(StorageKeys::kCurrentLanguage, QString::fromUtf8(c.stored));
    // getDefault is static and reads the store at each call, so the loop needs no new instance.
    EXPECT_EQ(Translation::getDefault(), c.locale.value_or(AppLocale::device())) << c.stored;
  }

  store(StorageKeys::kCurrentLanguage,
        QStringLiteral(R"({"name":"English","language":"en","country":"US","isSelect":true})"));
  const std::optional<Language> stored = Translation::geCurrenttLanguage();
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->name, QStringLiteral("English"));
  EXPECT_EQ(stored->code, QString()) << "the code is not stored";
  EXPECT_TRUE(stored->isSelect);
  // The instance is made after the choice was stored and therefore starts in that language, with
  // no setLocale call.
  EXPECT_EQ(made().locale(), (AppLocale{QStringLiteral("en"), QStringLiteral("US")}));
}

TEST_F(TranslationTest, ServerLanguagesAreListedOnceAndOnlyWhenComplete) {
  auto language = [](const char* name, const char* code, const char* lang, const char* country) {
    LanguageResponse answer;
    answer.name = QString::fromUtf8(name);
    answer.code = QString::fromLatin1(code);
    answer.language = QString::fromLatin1(lang);
    answer.country = QString::fromLatin1(country);
    return answer;
  };
  LanguageResponse noCountry = language("Deutsch", "de_DE", "de", "");
  // A missing country, not an empty one: the helper has set it to "", and the reset takes the
  // value away. That is what makes the entry incomplete.
  noCountry.country.reset();
  Translation& translation = made();
  // The list ends with a repeat of English, which must be dropped within a single call as well.
  translation.updateType({language("简体中文", "zh_CN", "zh", "CN"), language("English", "en_US", "en", "US"),
                          noCountry, language("English", "en_US", "en", "US")});
  // A second call adds to the list and does not replace it, so both earlier languages must still
  // be there. The different code does not make this a new language.
  translation.updateType({language("English", "en-x", "en", "US")});  // the same language by name and codes
  QStringList listed;
  for (const Language& l : translation.languages()) listed.append(l.name + QLatin1Char('/') + l.code);
  EXPECT_EQ(listed, (QStringList{QStringLiteral("简体中文/zh_CN"), QStringLiteral("English/en_US")}));
}

// Choosing a language against the sample service.
class TranslationChoiceTest : public net_testing::NetTest {
 protected:
  // The base comes first because it brings up the service, and the instance comes last, once the
  // store is ready. The fixed zh_CN gives the tests a known locale to switch away from, whatever
  // the device uses.
  void SetUp() override {
    NetTest::SetUp();
    await(StorageService::init());
    startManager();
    translation = await(Translation::getInstance());
    translation->setLocale(AppLocale{QStringLiteral("zh"), QStringLiteral("CN")});
  }

  static Language english() {
    return Language{QStringLiteral("English"), QStringLiteral("en"), QStringLiteral("US"), QStringLiteral("en_US"),
                    true};
  }

  Translation* translation = nullptr;
};

TEST_F(TranslationChoiceTest, TheChoiceIsStoredAndTheLocaleSwitchesOnceTheTablesHaveArrived) {
  // Returns before the answer is in. The two checks below run before the event loop turns, so they
  // see the state in between.
  translation->selectLanguage(english());
  EXPECT_EQ(Translation::geCurrenttLanguage(), english()) << "stored at once";
  EXPECT_EQ(translation->locale().name(), QStringLiteral("zh_CN")) << "the old locale until the tables are in";
  // The answer can be handled only while events are processed, so the test spins instead of
  // blocking.
  ASSERT_TRUE(spinUntil([&] { return translation->locale().name() == QStringLiteral("en_US"); }));

  const auto sent = service.requestsTo("/portal/loadLanguageInfo");
  // One choice sends one request; asserted because the first entry is read next.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "GET");
  EXPECT_EQ(sent[0].query, "code=en_US&language=en&country=US");
  EXPECT_EQ(Translation::tr(QStringLiteral("loadMore")), QStringLiteral("More"));

  // The tables are kept for the next start, the built-in table among them.
  const QString stored = StorageService::to().getString(StorageKeys::kLanguageInfo);
  EXPECT_TRUE(stored.contains(QStringLiteral(R"("en_US":{)"))) << stored.toStdString();
  EXPECT_TRUE(stored.contains(QStringLiteral(R"("zh_CN":{)"))) << stored.toStdString();
  delete translation;
  // The member translation now points to a deleted object, so the rest of the test uses next. Its
  // locale and tables come from the store, as on a new start of the app.
  Translation& next = *await(Translation::getInstance());
  EXPECT_EQ(next.locale().name(), QStringLiteral("en_US"));
  EXPECT_EQ(Translation::tr(QStringLiteral("loadMore")), QStringLiteral("More"));
}

TEST_F(TranslationChoiceTest, TheServersTableIsMergedIntoTheBuiltInOne) {
  // Put in place before the choice, since the request is sent because of it.
  service.setAnswer("/portal/loadLanguageInfo",
                    {200, "application/json; charset=utf-8",
                     sample::SampleService::envelope(
                         200, "success", R"([{"name":"简体中文","code":"zh_CN","info":{"loadMore":"更多内容"}}])")});
  translation->selectLanguage(
      Language{QStringLiteral("简体中文"), QStringLiteral("zh"), QStringLiteral("CN"), QStringLiteral("zh_CN"), true});
  // The locale is zh_CN already, so waiting for its name would succeed at once. The test waits for
  // a signal instead, one sent after selectLanguage has returned.
  QSignalSpy changed(translation, &Translation::changed);
  ASSERT_TRUE(spinUntil([&] { return changed.count() > 0; }));
  EXPECT_EQ(Translation::tr(QStringLiteral("loadMore")), QStringLiteral("更多内容"));
  EXPECT_EQ(Translation::tr(QStringLiteral("finished")), QStringLiteral("已完结"))
      << "built-in keys the answer lacks stay";
}

TEST_F(TranslationChoiceTest, AFailedLoadKeepsTheChoiceButNotTheLocale) {
  // Set before the choice so that its request meets the error.
  service.setFault("api0", "/portal/loadLanguageInfo", {sample::FaultKind::Status, 500});
  translation->selectLanguage(english());
  // The locale is also unchanged before any answer, so checking right away would prove nothing.
  // The test first waits until the service has the request and then until an event has been
  // recorded.
  ASSERT_TRUE(spinUntil([&] { return !service.requestsTo("/portal/loadLanguageInfo").empty(); }));
  deliverEvents();
  ASSERT_TRUE(spinUntil([&] { return !events.empty(); }));
  EXPECT_EQ(translation->locale().name(), QStringLiteral("zh_CN"));
  EXPECT_EQ(Translation::geCurrenttLanguage(), english());
  // No tables are written on a failed load, so the next start has the choice but not its texts.
  EXPECT_TRUE(StorageService::to().getString(StorageKeys::kLanguageInfo).isEmpty());
}

TEST_F(TranslationChoiceTest, TheNewestChoiceWinsOverAnAnswerStillOnItsWay) {
  service.setFault("api0", "/portal/loadLanguageInfo", {sample::FaultKind::Delay, 400});
  translation->selectLanguage(english());
  // The first request must have reached the service before the faults are cleared, or it would be
  // answered without the delay and the answers would not come in the wrong order.
  ASSERT_TRUE(spinUntil([&] { return !service.requestsTo("/portal/loadLanguageInfo").empty(); }));
  service.clearFaults();
  translation->selectLanguage(
      Language{QStringLiteral("繁體中文"), QStringLiteral("zh"), QStringLiteral("TW"), QStringLiteral("zh_TW"), true});
  ASSERT_TRUE(spinUntil([&] { return translation->locale().name() == QStringLiteral("zh_TW"); }));
  // The late English answer arrives and changes nothing: once the network is
  // quiet, that answer has been read and handled.
  ASSERT_FALSE(service.requestsTo("/portal/loadLanguageInfo").empty());
  testing_support::settleRequests();
  EXPECT_EQ(translation->locale().name(), QStringLiteral("zh_TW"));
  // The late table is not merged either, so the outdated answer leaves no trace in the tables.
  EXPECT_FALSE(translation->keys().contains(QStringLiteral("en_US")));
}

}  // namespace
