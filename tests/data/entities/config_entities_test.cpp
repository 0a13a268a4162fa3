/*
 * Decodes, writes and prints the page configuration, the language tables and the device header,
 * and compares each form with literal expectations. The configuration tests share one constant
 * JSON text and each decodes it afresh, so none depends on another having run. The records are
 * checked by field, by a round trip through toJson and fromJson, and by their toString text.
 * Written forms are compared as exact text, which makes key order and explicit nulls part of what
 * is checked.
 */
#include <gtest/gtest.h>

#include "data/entities/check_update_response.h"
#include "data/entities/head_device_info.h"
#include "data/entities/language.h"
#include "data/entities/page_config.h"
#include "entity_testing.h"

using namespace entity_testing;

namespace {

// The tests reach into this text by position: page 0 is the full one, page 1 is null, page 2
// carries settings and no channels. Inserting or moving a page shifts their expectations. Inside
// the raw string the backslashes in callParam reach the JSON parser, which turns each escaped
// quote into a plain one.
const char* const kPageConfig = R"({"vwPageVOS": [
  {"pageCode": "home", "pageName": "首页", "pageType": 1, "sort": 1, "needLogin": 0,
   "vwChannelVOS": [
     {"channelName": "推荐", "channelType": 1, "parentCode": "p", "channelCode": "c1", "bannerType": 1,
      "banner": [{"channelCode": "c1", "picUrl": "https://x/b.jpg", "sort": 1, "linkUrl": "1/b7", "linkType": 0,
                  "note": "新书"}],
      "subjects": [{"callParam": "{\"a\":1}", "callName": "classPage", "maxLength": 500, "pageSize": 20,
                    "titleMore": 1, "title": "热门", "titleDing": 0, "sort": 2, "httpMethod": "post",
                    "clientCacheType": 0}],
      "children": [{"channelName": "子", "channelType": 2}]}]},
  null,
  {"pageType": 4, "myPageConfig": {"ifPaid": 0, "showDownload": 1},
   "importPageConfig": {"bookQuantity": 9, "chapterQuantity": 2, "restriction": 2}}]})";

}  // namespace

TEST(PageConfigResponse, DecodesTabsChannelsBannersAndSubjects) {
  const PageConfigResponse config = PageConfigResponse::fromJson(json(kPageConfig)).value();
  // The null page counts, so three elements give three pages. The size checks are fatal because
  // the lines after them index into the lists.
  ASSERT_EQ(config.vwPageVOS.size(), 3);
  const VwPageVO& home = config.vwPageVOS[0];
  EXPECT_EQ(home.pageName, QStringLiteral("首页"));
  ASSERT_EQ(home.vwChannelVOS.size(), 1);
  const VwChannelVO& channel = home.vwChannelVOS[0];
  EXPECT_EQ(channel.bannerType, 1);
  ASSERT_EQ(channel.banner.size(), 1);
  EXPECT_EQ(channel.banner[0].linkUrl, QStringLiteral("1/b7"));
  ASSERT_EQ(channel.subjects.size(), 1);
  // callParam holds JSON as plain text: one level of escaping is removed and the content is not
  // parsed any further.
  EXPECT_EQ(channel.subjects[0].callParam, QStringLiteral(R"({"a":1})"));
  EXPECT_EQ(channel.subjects[0].httpMethod, QStringLiteral("post"));
  ASSERT_EQ(channel.children.size(), 1);
  // The inner channel has no children key, and a missing list decodes to an empty one, so code
  // walking the tree can stop on isEmpty().
  EXPECT_TRUE(channel.children[0].children.isEmpty());
  EXPECT_FALSE(home.myPageConfig.ifPaid.has_value()) << "a missing page setting is an empty record: on";

  EXPECT_EQ(config.vwPageVOS[1], VwPageVO{}) << "a null page is an empty page";
  // A sent 0 must stay distinct from an absent setting: ifPaid holds 0 here but has no value on
  // page 0, which has no myPageConfig.
  EXPECT_EQ(config.vwPageVOS[2].myPageConfig.ifPaid, 0);
  EXPECT_EQ(config.vwPageVOS[2].importPageConfig.chapterQuantity, 2);

  EXPECT_TRUE(PageConfigResponse::fromJson(json("{}"))->vwPageVOS.isEmpty());
}

TEST(PageConfigResponse, ItsWritingFormDecodesToTheSameConfiguration) {
  const PageConfigResponse config = PageConfigResponse::fromJson(json(kPageConfig)).value();
  const std::string form = written(config.toJson());
  // Records are compared, not texts: the written form spells out nulls and uses its own key order,
  // so it differs from the input while still decoding to an equal configuration.
  EXPECT_EQ(PageConfigResponse::fromJson(json(form)).value(), config);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test; any other text gives npos instead of 0.
  EXPECT_EQ(form.rfind(R"({"vwPageVOS":[{"pageCode":"home","pageName":"首页","pageType":1,"sort":1,"needLogin":0,)"
                       R"("vwChannelVOS":[{"channelName":"推荐","channelType":1,)",
                       0),
            0u)
      << form;
  // The null page is written as a full object with null fields and empty lists, not as null.
  // Decoding that object gives an empty page again, which keeps the round trip equal.
  EXPECT_NE(form.find(R"({"pageCode":null,"pageName":null,"pageType":null,"sort":null,"needLogin":null,)"
                      R"("vwChannelVOS":[],"importPageConfig":{"bookQuantity":null,"chapterQuantity":null,)"
                      R"("restriction":null},"myPageConfig":{"ifPaid":null,"showDownload":null}})"),
            std::string::npos)
      << form;
  // Key order comes from the writer, not the input: titleMore stood before title there and follows
  // titleDing here. The quotes inside callParam are escaped again.
  EXPECT_NE(form.find(R"("subjects":[{"callParam":"{\"a\":1}","callName":"classPage","maxLength":500,)"
                      R"("pageSize":20,"title":"热门","titleDing":0,"titleMore":1,"sort":2,"httpMethod":"post",)"
                      R"("clientCacheType":0}])"),
            std::string::npos)
      << form;
}

TEST(PageConfigResponse, DebugTexts) {
  const PageConfigResponse config = PageConfigResponse::fromJson(json(kPageConfig)).value();
  const VwChannelVO& channel = config.vwPageVOS[0].vwChannelVOS[0];
  EXPECT_EQ(channel.banner[0].toString(),
            QStringLiteral("Banner[channelCode=c1, picUrl=https://x/b.jpg, sort=1, linkUrl=1/b7, linkType=0, "
                           "note=新书, ]"));
  // The debug text is not a full dump: sort appears as vsort, and pageSize is left out although
  // the input sets it to 20.
  EXPECT_EQ(channel.subjects[0].toString(),
            QStringLiteral("subject[callParam={\"a\":1}, callName=classPage, maxLength=500, title=热门, vsort=2, "
                           "titleDing=0, titleMore=1, httpMethod=post, clientCacheType=0 ]"));
  EXPECT_EQ(channel.children[0].toString(),
            QStringLiteral("PageInfoResponse[channelName=子, channelType=2, parentCode=null, channelCode=null, "
                           "banner=[], subjects=[], children =[], bannerType=null,]"));
  // Only ifPaid is printed for the page settings, so showDownload, which is 1 in the input, cannot
  // be seen in this text.
  EXPECT_EQ(config.vwPageVOS[2].toString(),
            QStringLiteral("VwPageVO[pageCode=null, pageName=null, pageType=4, sort=null, needLogin=null, "
                           "vwChannelVOS=[], importPageConfig=ImportPageConfig[bookQuantity=9, chapterQuantity=2, "
                           "restriction=2, ], myPageConfig=MyPageConfig[ifPaid=0, ], ]"));
  EXPECT_EQ(PageConfigResponse{}.toString(), QStringLiteral("PageConfigResponse[vwPageVOS=[], ]"));
  // The extra parentheses keep the preprocessor from splitting the macro's arguments at the commas
  // inside the braces.
  EXPECT_EQ((PageConfigRequest{QStringLiteral("m"), QStringLiteral("web"), std::nullopt}.toString()),
            QStringLiteral("PageConfigRequest[mobileId=m, channelId=web,  version=null]"));
}

TEST(LanguageResponse, KeepsEveryTableValueByItsTextForm) {
  const auto languages = LanguageResponse::listFromJson(json(R"([
      {"name": "English", "code": "en_US", "language": "en", "country": "US",
       "info": {"one": 1, "yes": true, "none": null, "text": "好", "real": 1.5}},
      {"code": "zh_CN", "info": null}])"));
  ASSERT_TRUE(languages.ok());
  ASSERT_EQ(languages->size(), 2);
  const LanguageResponse& english = languages->at(0);
  // Values that are not texts keep their JSON spelling, so 1 becomes "1" and true becomes "true",
  // while a text is stored without its quotes. A null entry is kept as the word "null" and does
  // not vanish from the table.
  EXPECT_EQ(english.info.value("one"), QStringLiteral("1"));
  EXPECT_EQ(english.info.value("yes"), QStringLiteral("true"));
  EXPECT_EQ(english.info.value("none"), QStringLiteral("null"));
  EXPECT_EQ(english.info.value("text"), QStringLiteral("好"));
  EXPECT_EQ(english.info.value("real"), QStringLiteral("1.5"));
  // A null table, unlike a null entry inside one, leaves nothing behind and is later written as
  // {}.
  EXPECT_TRUE(languages->at(1).info.isEmpty());

  EXPECT_EQ(written(languages->at(1).toJson()),
            R"({"name":null,"code":"zh_CN","language":null,"country":null,"info":{}})");
  // The round trip is stable because the table's values are already texts: "1" is written with
  // quotes and read back unchanged.
  EXPECT_EQ(LanguageResponse::fromJson(json(written(english.toJson()))).value(), english);
  EXPECT_EQ(languages->at(1).toString(),
            QStringLiteral("LanguageResponse[name=null, code=zh_CN, language=null, country=null, info={}, ]"));
}

TEST(WritingForms, ConfigurationRequestsAndTheDeviceHeader) {
  HeadDeviceInfo device;
  device.cookie = QStringLiteral("tok");
  device.userId = QStringLiteral("u1");
  device.model = QStringLiteral("ThinkPad");
  device.network = QStringLiteral("wifi");
  device.os = QStringLiteral("22631");
  device.channelId = QStringLiteral("web");
  device.platform = QStringLiteral("22631");
  device.version = QStringLiteral("1.0.0");
  device.mobileId = QStringLiteral("m-1");
  device.brand = QStringLiteral("windows");
  // sign, ifa and deviceNumber were never assigned, so they appear as null instead of being
  // omitted.
  EXPECT_EQ(written(device.toJson()),
            R"({"sign":null,"cookie":"tok","userId":"u1","model":"ThinkPad","network":"wifi","os":"22631",)"
            R"("channelId":"web","platform":"22631","version":"1.0.0","mobileId":"m-1","brand":"windows",)"
            R"("ifa":null,"deviceNumber":null})");

  EXPECT_EQ(written(PageConfigRequest{QStringLiteral("m-1"), QStringLiteral("web"), QStringLiteral("-")}.toJson()),
            R"({"mobileId":"m-1","channelId":"web","version":"-"})");
  const LanguageRequest language{QStringLiteral("en_US"), QStringLiteral("en"), QStringLiteral("US")};
  EXPECT_EQ(written(language.toJson()), R"({"code":"en_US","language":"en","country":"US"})");
  EXPECT_EQ(language.toString(), QStringLiteral("LanguageRequest[code=en_US, language=en, country=US]"));
}
