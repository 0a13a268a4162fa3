/*
 * Converts the page configuration between JSON, records and one-line text. Decoding runs top down:
 * PageConfigResponse reads its pages, a page reads its channels and two settings records, and a
 * channel reads its banners, subjects and child channels. The decoders fill a default-built record
 * through a wire::Reader, and finish turns it into either the finished record or a failure. Where
 * a record has both fromJson and toJson, the two use the same key texts, so a written
 * configuration can be read back. A new field must be added to both and to toString by hand, while
 * the defaulted comparisons pick it up themselves.
 */
#include "data/entities/page_config.h"

#include "data/entities/wire/json_reader.h"
#include "data/entities/wire/json_writer.h"
#include "data/entities/wire/text_form.h"

wire::Json PageConfigRequest::toJson() const {
  return wire::Writer().text("mobileId", mobileId).text("channelId", channelId).text("version", version).take();
}

QString PageConfigRequest::toString() const {
  return "PageConfigRequest[mobileId=" + wire::show(mobileId) + ", channelId=" + wire::show(channelId) +
         ",  version=" + wire::show(version) + "]";
}

// The fields are read one after another with no check in between: the reader remembers a failed
// read, and finish reports it instead of handing out a half-filled banner. The Fails mode makes a
// null banner an error rather than a banner with empty fields.
wire::Decoded<Banner> Banner::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::Fails);
  Banner banner;
  reader.text("channelCode", banner.channelCode);
  reader.text("picUrl", banner.picUrl);
  reader.integer("sort", banner.sort);
  reader.text("linkUrl", banner.linkUrl);
  reader.integer("linkType", banner.linkType);
  reader.text("note", banner.note);
  return reader.finish(std::move(banner));
}

wire::Decoded<QList<Banner>> Banner::listFromJson(const wire::Json& list) { return wire::decodeList<Banner>(list); }

wire::Json Banner::toJson() const {
  return wire::Writer()
      .text("channelCode", channelCode)
      .text("picUrl", picUrl)
      .integer("sort", sort)
      .text("linkUrl", linkUrl)
      .integer("linkType", linkType)
      .text("note", note)
      .take();
}

QString Banner::toString() const {
  return "Banner[channelCode=" + wire::show(channelCode) + ", picUrl=" + wire::show(picUrl) +
         ", sort=" + wire::show(sort) + ", linkUrl=" + wire::show(linkUrl) + ", linkType=" + wire::show(linkType) +
         ", note=" + wire::show(note) + ", ]";
}

// The reads go by key, so their order need not match toJson, which writes titleDing before
// titleMore while this reads them the other way round.
wire::Decoded<Subject> Subject::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::Fails);
  Subject subject;
  reader.text("callParam", subject.callParam);
  reader.text("callName", subject.callName);
  reader.integer("maxLength", subject.maxLength);
  reader.integer("pageSize", subject.pageSize);
  reader.integer("titleMore", subject.titleMore);
  reader.text("title", subject.title);
  reader.integer("titleDing", subject.titleDing);
  reader.integer("sort", subject.sort);
  reader.text("httpMethod", subject.httpMethod);
  reader.integer("clientCacheType", subject.clientCacheType);
  return reader.finish(std::move(subject));
}

wire::Decoded<QList<Subject>> Subject::listFromJson(const wire::Json& list) { return wire::decodeList<Subject>(list); }

wire::Json Subject::toJson() const {
  return wire::Writer()
      .text("callParam", callParam)
      .text("callName", callName)
      .integer("maxLength", maxLength)
      .integer("pageSize", pageSize)
      .text("title", title)
      .integer("titleDing", titleDing)
      .integer("titleMore", titleMore)
      .integer("sort", sort)
      .text("httpMethod", httpMethod)
      .integer("clientCacheType", clientCacheType)
      .take();
}

// The text is not a full picture of the record: sort appears under the label vsort and pageSize is
// not printed, so two subjects that differ in pageSize alone give the same text.
QString Subject::toString() const {
  return "subject[callParam=" + wire::show(callParam) + ", callName=" + wire::show(callName) +
         ", maxLength=" + wire::show(maxLength) + ", title=" + wire::show(title) + ", vsort=" + wire::show(sort) +
         ", titleDing=" + wire::show(titleDing) + ", titleMore=" + wire::show(titleMore) +
         ", httpMethod=" + wire::show(httpMethod) + ", clientCacheType=" + wire::show(clientCacheType) + " ]";
}

// Decoding is recursive: children holds records of this same type, so the depth of the result
// follows the nesting in the JSON. A null channel fails, unlike a null page, which becomes an
// empty record.
wire::Decoded<VwChannelVO> VwChannelVO::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::Fails);
  VwChannelVO channel;
  reader.text("channelName", channel.channelName);
  reader.integer("channelType", channel.channelType);
  reader.text("parentCode", channel.parentCode);
  reader.text("channelCode", channel.channelCode);
  reader.integer("bannerType", channel.bannerType);
  reader.list("banner", channel.banner);
  reader.list("subjects", channel.subjects);
  reader.list("children", channel.children);
  return reader.finish(std::move(channel));
}

wire::Decoded<QList<VwChannelVO>> VwChannelVO::listFromJson(const wire::Json& list) {
  return wire::decodeList<VwChannelVO>(list);
}

// Compares field by field and descends through children into the whole tree. The lists compare
// element by element, so the same banners in another order make two channels unequal.
bool operator==(const VwChannelVO&, const VwChannelVO&) = default;

wire::Json VwChannelVO::toJson() const {
  return wire::Writer()
      .text("channelName", channelName)
      .integer("channelType", channelType)
      .text("parentCode", parentCode)
      .text("channelCode", channelCode)
      .integer("bannerType", bannerType)
      .records("banner", banner)
      .records("subjects", subjects)
      .records("children", children)
      .take();
}

// The text opens with PageInfoResponse, not with the name of the type, so search for that label
// when looking for a printed channel.
QString VwChannelVO::toString() const {
  return "PageInfoResponse[channelName=" + wire::show(channelName) + ", channelType=" + wire::show(channelType) +
         ", parentCode=" + wire::show(parentCode) + ", channelCode=" + wire::show(channelCode) +
         ", banner=" + wire::show(banner) + ", subjects=" + wire::show(subjects) +
         ", children =" + wire::show(children) + ", bannerType=" + wire::show(bannerType) + ",]";
}

// With EmptyRecord a null object leaves both fields empty instead of failing. Empty is not the
// same as 0, the value that hides an entry, so code that uses these fields has to keep the two
// apart.
wire::Decoded<MyPageConfig> MyPageConfig::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::EmptyRecord);
  MyPageConfig config;
  reader.integer("ifPaid", config.ifPaid);
  reader.integer("showDownload", config.showDownload);
  return reader.finish(std::move(config));
}

wire::Json MyPageConfig::toJson() const {
  return wire::Writer().integer("ifPaid", ifPaid).integer("showDownload", showDownload).take();
}

// showDownload is left out of the text, so records that differ only there print alike; toJson
// carries both fields.
QString MyPageConfig::toString() const { return "MyPageConfig[ifPaid=" + wire::show(ifPaid) + ", ]"; }

// Follows the same null rule as MyPageConfig. The three numbers are stored as read, with no limit
// applied in this function.
wire::Decoded<ImportPageConfig> ImportPageConfig::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::EmptyRecord);
  ImportPageConfig config;
  reader.integer("bookQuantity", config.bookQuantity);
  reader.integer("chapterQuantity", config.chapterQuantity);
  reader.integer("restriction", config.restriction);
  return reader.finish(std::move(config));
}

wire::Json ImportPageConfig::toJson() const {
  return wire::Writer()
      .integer("bookQuantity", bookQuantity)
      .integer("chapterQuantity", chapterQuantity)
      .integer("restriction", restriction)
      .take();
}

QString ImportPageConfig::toString() const {
  return "ImportPageConfig[bookQuantity=" + wire::show(bookQuantity) +
         ", chapterQuantity=" + wire::show(chapterQuantity) + ", restriction=" + wire::show(restriction) + ", ]";
}

// Both settings types turn null into an empty record, which lets the page hold them as plain
// members rather than optionals. The price is that a page cannot tell settings sent as null from
// settings sent with no values.
wire::Decoded<VwPageVO> VwPageVO::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::EmptyRecord);
  VwPageVO page;
  reader.text("pageCode", page.pageCode);
  reader.text("pageName", page.pageName);
  reader.integer("pageType", page.pageType);
  reader.integer("sort", page.sort);
  reader.integer("needLogin", page.needLogin);
  reader.list("vwChannelVOS", page.vwChannelVOS);
  reader.object("importPageConfig", page.importPageConfig);
  reader.object("myPageConfig", page.myPageConfig);
  return reader.finish(std::move(page));
}

wire::Decoded<QList<VwPageVO>> VwPageVO::listFromJson(const wire::Json& list) {
  return wire::decodeList<VwPageVO>(list);
}

wire::Json VwPageVO::toJson() const {
  return wire::Writer()
      .text("pageCode", pageCode)
      .text("pageName", pageName)
      .integer("pageType", pageType)
      .integer("sort", sort)
      .integer("needLogin", needLogin)
      .records("vwChannelVOS", vwChannelVOS)
      .record("importPageConfig", importPageConfig)
      .record("myPageConfig", myPageConfig)
      .take();
}

QString VwPageVO::toString() const {
  return "VwPageVO[pageCode=" + wire::show(pageCode) + ", pageName=" + wire::show(pageName) +
         ", pageType=" + wire::show(pageType) + ", sort=" + wire::show(sort) + ", needLogin=" + wire::show(needLogin) +
         ", vwChannelVOS=" + wire::show(vwChannelVOS) + ", importPageConfig=" + wire::show(importPageConfig) +
         ", myPageConfig=" + wire::show(myPageConfig) + ", ]";
}

// A null configuration decodes successfully to one without pages, so a successful result does not
// promise that there is a tab to show.
wire::Decoded<PageConfigResponse> PageConfigResponse::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::EmptyRecord);
  PageConfigResponse config;
  reader.list("vwPageVOS", config.vwPageVOS);
  return reader.finish(std::move(config));
}

wire::Json PageConfigResponse::toJson() const { return wire::Writer().records("vwPageVOS", vwPageVOS).take(); }

QString PageConfigResponse::toString() const { return "PageConfigResponse[vwPageVOS=" + wire::show(vwPageVOS) + ", ]"; }

// The two keys are named only to be passed over and nothing from them is stored. The result still
// goes through finish, so an entry succeeds or fails in the same way as the other records.
wire::Decoded<Menu> Menu::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::EmptyRecord);
  reader.skipText("url");
  reader.skipInteger("nodeType");
  return reader.finish(Menu{});
}

// Menu has no fields, so two menus compare equal whatever they were read from, and the resulting
// list tells no more than its number of entries.
wire::Decoded<QList<Menu>> Menu::listFromJson(const wire::Json& list) { return wire::decodeList<Menu>(list); }
