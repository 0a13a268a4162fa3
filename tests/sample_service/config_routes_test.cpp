// The page configuration with its channels and subjects, the update check and
// the language tables.

#include "service_fixture.h"

using sample_test::json;
using sample_test::ServiceTest;
namespace records = sample_test::records;

namespace {

// Checks the configuration from which a client builds its pages, along with the update check and
// the language tables. The schema functions nest into one another, from page to channel to
// subject, and typeErrors holds the answers against them. The configuration is then followed as a
// client would follow it: banner links must lead to existing books, pictures must load, and each
// subject's callName, callParam and httpMethod are turned into real requests for cards. The tests
// only read the configuration, so they share no order of calls.
json subjectSchema() {
  return {{"callParam", "text"},         {"callName", "text"},     {"maxLength", "integer"},
          {"pageSize", "integer"},       {"titleMore", "integer"}, {"title", "text"},
          {"titleDing", "integer"},      {"sort", "integer"},      {"httpMethod", "text"},
          {"clientCacheType", "integer"}};
}

// The children are "any" here, and the home test looks into those of the rank channels. bannerType
// is missing on purpose, since a channel may omit it, and the type test checks it separately.
json channelSchema() {
  const json banner = {{"channelCode", "text"}, {"picUrl", "text"},      {"sort", "integer"},
                       {"linkUrl", "text"},     {"linkType", "integer"}, {"note", "text"}};
  return {{"channelName", "text"}, {"channelType", "integer"},        {"parentCode", "text"},
          {"channelCode", "text"}, {"banner", json::array({banner})}, {"subjects", json::array({subjectSchema()})},
          {"children", "any"}};
}

// Nests the channel schema, which nests the subject schema, so one typeErrors call covers the
// whole tree of the page configuration.
json pageConfigSchema() {
  return {{"vwPageVOS", json::array({json{{"pageCode", "text"},
                                          {"pageName", "text"},
                                          {"pageType", "integer"},
                                          {"sort", "integer"},
                                          {"needLogin", "integer"},
                                          {"vwChannelVOS", json::array({channelSchema()})},
                                          {"importPageConfig", "object"},
                                          {"myPageConfig", "object"}}})}};
}

class ConfigRoutesTest : public ServiceTest {
 protected:
  // Every subject of the home page, with the sub-channels' subjects of the rank channels.
  std::vector<json> subjects(const json& config) {
    std::vector<json> out;
    for (const json& page : config["vwPageVOS"])
      for (const json& channel : page["vwChannelVOS"]) {
        for (const json& s : channel["subjects"]) out.push_back(s);
        // Goes one level down only. A null children value iterates as an empty list, so channels
        // without sub-channels need no special case.
        for (const json& child : channel["children"])
          for (const json& s : child["subjects"]) out.push_back(s);
      }
    return out;
  }

  // Page n of a subject, asked as the home repository asks it.
  json subjectPage(const json& subject, int pageNum) {
    // callParam is a text that itself holds a JSON object. It is parsed, then the page number and
    // the subject's own page size are set, replacing values already there.
    json params = json::parse(subject["callParam"].get<std::string>());
    params["pageNum"] = pageNum;
    params["pageSize"] = subject["pageSize"];
    const std::string path = "/portal/" + subject["callName"].get<std::string>();
    // A post subject sends the parameters as the JSON body, and others send them as a query.
    if (subject["httpMethod"] == "post") return postData(path, params);
    std::string query;
    // Texts go in bare, because dump() would put quotes around them. The parameters {"a": "x",
    // "pageNum": 1, "pageSize": 6} become "?a=x&pageNum=1&pageSize=6".
    for (const auto& [key, value] : params.items())
      query += (query.empty() ? "?" : "&") + key + "=" + (value.is_string() ? value.get<std::string>() : value.dump());
    return getData(path + query);
  }
};

}  // namespace

TEST_F(ConfigRoutesTest, AnswersHaveTheTypesOfTheirRecords) {
  // The device describes itself in a request header whose value is the text of a JSON object.
  const httplib::Headers device{{"device", R"({"mobileId":"m-1","channelId":"web"})"}};
  const json update = envelope(post("/portal/checkUpdate", nullptr, "", device))["data"];
  EXPECT_EQ(sample_test::typeErrors(update, {{"updateVersion", "text"},
                                             {"updateTitle", "text"},
                                             {"updateUrl", "text"},
                                             {"isForce", "text"},
                                             {"promptInterval", "integer"},
                                             {"deviceNumber", "text"}}),
            std::vector<std::string>());
  const json pages = getData("/portal/pageConfig?mobileId=m&channelId=web&version=1.0.0");
  EXPECT_EQ(sample_test::typeErrors(pages, pageConfigSchema()), std::vector<std::string>());
  // A channel may leave its banner type out, as real servers do; where given it is a number.
  for (const json& page : pages["vwPageVOS"])
    for (const json& channel : page["vwChannelVOS"])
      if (channel.contains("bannerType")) EXPECT_TRUE(channel["bannerType"].is_number_integer()) << channel.dump();
  const json language = {{"name", "text"}, {"code", "text"}, {"language", "text"}, {"country", "text"}};
  EXPECT_EQ(sample_test::typeErrors(getData("/portal/loadLanguageType"), json::array({language})),
            std::vector<std::string>());
  // The answer with the tables has the fields of a listed language plus info, the object holding
  // the texts, so its schema extends the other one.
  json withTable = language;
  withTable["info"] = "object";
  const json tables = getData("/portal/loadLanguageInfo?code=en_US&language=en&country=US");
  EXPECT_EQ(sample_test::typeErrors(tables, json::array({withTable})), std::vector<std::string>());
}

TEST_F(ConfigRoutesTest, HomeHasGeneralAndRankChannelsWithBannersOfRealBooks) {
  const json config = getData("/portal/pageConfig");
  const json& home = config["vwPageVOS"][0];
  // The rest of the test treats the first page as the home page, so it stops here if that page has
  // another type.
  ASSERT_EQ(home["pageType"], 1);
  std::vector<int> types;
  for (const json& c : home["vwChannelVOS"]) types.push_back(c["channelType"].get<int>());
  EXPECT_NE(std::find(types.begin(), types.end(), 1), types.end());
  EXPECT_NE(std::find(types.begin(), types.end(), 2), types.end());
  std::set<int> bannerTypes;
  int untyped = 0;
  for (const json& c : home["vwChannelVOS"]) {
    // Must come before the access: reading a missing key through operator[] of a const json is
    // undefined behaviour.
    if (c.contains("bannerType")) {
      bannerTypes.insert(c["bannerType"].get<int>());
    } else {
      ++untyped;
    }
    // Channels of type 2 are the rank channels, whose children are the segments to choose from.
    if (c["channelType"] == 2) {
      EXPECT_GE(c["children"].size(), 2u);
      for (const json& child : c["children"]) {
        EXPECT_FALSE(child["channelName"].get<std::string>().empty());
        EXPECT_FALSE(child["subjects"].empty()) << "a rank segment needs a subject";
      }
    }
    for (const json& banner : c["banner"]) {
      const std::string link = banner["linkUrl"];
      // The book id is what follows the first slash, so "book/1001" gives "1001". Without a slash,
      // npos + 1 wraps to 0 and the whole link is taken as the id.
      const std::string bookId = link.substr(link.find('/') + 1);
      EXPECT_EQ(envelope(get("/portal/bookDetail?bookId=" + bookId))["code"], 200) << link;
      // Cuts the absolute URL down to a path. The root ends in a slash, and size() - 1 keeps it as
      // the path's first character.
      auto picture = get(banner["picUrl"].get<std::string>().substr(service.root("static").size() - 1), "", "static");
      ASSERT_TRUE(picture);
      EXPECT_EQ(picture->status, 200);
    }
  }
  // Compares the distinct values found over the home channels, so each of the three must occur and
  // no other may.
  EXPECT_EQ(bannerTypes, (std::set<int>{0, 1, 2})) << "no banner, cover-shaped and full-width slides";
  EXPECT_GE(untyped, 1) << "full-width slides with no banner type given";
}

TEST_F(ConfigRoutesTest, EverySubjectAnswersPagesOfCardsUntilAnEmptyOne) {
  const std::vector<json> all = subjects(getData("/portal/pageConfig"));
  ASSERT_GE(all.size(), 5u);
  std::set<std::string> methods;
  for (const json& subject : all) {
    SCOPED_TRACE(subject.dump());
    methods.insert(subject["httpMethod"]);
    // Checked before subjectPage() uses it, since that function sets keys on the parsed value and
    // needs an object.
    ASSERT_TRUE(json::parse(subject["callParam"].get<std::string>()).is_object());
    const json first = subjectPage(subject, 1);
    EXPECT_EQ(sample_test::typeErrors(first, records::classPageResponse()), std::vector<std::string>());
    EXPECT_FALSE(first["list"].empty());
    // A page may hold fewer cards than pageSize, but not more.
    EXPECT_LE(first["list"].size(), subject["pageSize"].get<size_t>());
    // Page 50 lies past the end of the sample subjects. The answer still has a list, an empty one,
    // by which a client can tell that there are no more cards.
    EXPECT_TRUE(subjectPage(subject, 50)["list"].empty());
  }
  // Both methods must occur among the subjects, so both branches of subjectPage() have been used.
  EXPECT_EQ(methods, (std::set<std::string>{"get", "post"}));
}

TEST_F(ConfigRoutesTest, UpdateCheckGivesEachDeviceItsOwnNumber) {
  // Sends a device header with nothing but a mobileId, so the numbers compared below can differ
  // only because of it.
  auto number = [&](const std::string& mobileId) {
    const httplib::Headers device{{"device", json{{"mobileId", mobileId}}.dump()}};
    return envelope(post("/portal/checkUpdate", nullptr, "", device))["data"]["deviceNumber"].get<std::string>();
  };
  const std::string a = number("a");
  EXPECT_EQ(number("a"), a);
  EXPECT_NE(number("b"), a);
  // The request for "b" was the last one made, so back() finds it. dump() writes no spaces, which
  // is why the logged header can be compared as an exact text.
  EXPECT_EQ(service.requestsTo("/portal/checkUpdate").back().header("device"), R"({"mobileId":"b"})");
}

TEST_F(ConfigRoutesTest, LanguageTablesAreTextsForKnownLanguagesOnly) {
  const json english = getData("/portal/loadLanguageInfo?code=en_US&language=en&country=US");
  ASSERT_EQ(english.size(), 1u);
  EXPECT_EQ(english[0]["info"]["homeBookshelf"], "Shelf");
  EXPECT_GE(english[0]["info"].size(), 78u);
  for (const auto& [key, text] : english[0]["info"].items()) EXPECT_TRUE(text.is_string()) << key;
  // An unknown code gives an empty list, while leaving the code out is refused as a bad request.
  EXPECT_TRUE(getData("/portal/loadLanguageInfo?code=xx_XX&language=xx&country=XX").empty());
  EXPECT_EQ(envelope(get("/portal/loadLanguageInfo"))["code"], 501) << "the code is required";
}
