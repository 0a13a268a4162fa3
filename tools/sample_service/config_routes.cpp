// Page configuration, update check, the backup roots' list of domains, and the
// plain pages of the static and web hosts.

#include "api.h"
#include "catalogue.h"
#include "routes.h"
#include "sample_service.h"

#include <cstdio>

namespace sample {
namespace {

using api::json;

// Gives a page all its keys with empty defaults; pageConfig() then replaces those that a page
// uses.
json page(const std::string& code, const std::string& name, int type, int sort, int needLogin) {
  json p;
  p["pageCode"] = code;
  p["pageName"] = name;
  p["pageType"] = type;
  p["sort"] = sort;
  p["needLogin"] = needLogin;
  p["vwChannelVOS"] = json::array();
  p["importPageConfig"] = json::object();
  p["myPageConfig"] = json::object();
  return p;
}

// Filled by position, so the order of the fields matters: the closing 0, 6, 6, 0, 1 of the first
// seed below are clientCacheType, pageSize, maxLength, titleMore and titleDing.
struct SubjectSeed {
  const char* title;
  const char* callName;
  json callParam;
  const char* httpMethod;
  int clientCacheType;
  int pageSize;
  int maxLength;
  int titleMore;
  int titleDing;
};

json subject(const SubjectSeed& s, int sort) {
  json j;
  j["callParam"] = s.callParam.dump();  // the parameters travel as the text of a JSON object
  j["callName"] = s.callName;
  j["maxLength"] = s.maxLength;
  j["pageSize"] = s.pageSize;
  j["titleMore"] = s.titleMore;
  j["title"] = s.title;
  j["titleDing"] = s.titleDing;
  j["sort"] = sort;
  j["httpMethod"] = s.httpMethod;
  j["clientCacheType"] = s.clientCacheType;
  return j;
}

// `parent` is the code of the enclosing channel, empty at the top. The arrays start empty;
// addBanners(), addSubjects() and nested channels are appended to them later.
json channel(const std::string& name, int type, const std::string& code, const std::string& parent, int bannerType) {
  json c;
  c["channelName"] = name;
  c["channelType"] = type;
  c["parentCode"] = parent;
  c["channelCode"] = code;
  c["bannerType"] = bannerType;
  c["banner"] = json::array();
  c["subjects"] = json::array();
  c["children"] = json::array();
  return c;
}

void addSubjects(json& c, const std::vector<SubjectSeed>& seeds) {
  // Sort numbers start at 1 and go on from the subjects already there, so a second call for the
  // same channel continues the count.
  for (const SubjectSeed& s : seeds) c["subjects"].push_back(subject(s, static_cast<int>(c["subjects"].size()) + 1));
}

// Expects a channel made by channel(), whose code and banner array it reads, and ids that the
// catalogue holds, since the book's type and recommendation are read directly.
void addBanners(SampleService& service, json& c, const std::vector<std::string>& bookIds) {
  service.catalogue().with([&](CatalogueData& d) {
    for (const std::string& id : bookIds) {
      const Book* b = d.book(id);
      json banner;
      banner["channelCode"] = c["channelCode"];
      banner["picUrl"] = api::staticUrl(service, "banners/" + id + ".jpg");
      banner["sort"] = static_cast<int>(c["banner"].size()) + 1;
      banner["linkUrl"] = b->bookType + "/" + id;  // book type, "/", book id
      banner["linkType"] = 1;
      banner["note"] = b->recommendation;
      c["banner"].push_back(banner);
    }
  });
}

// Channels as a real server composes them: a sticky first subject followed by
// ordinary ones, and full-width banners with no banner type given.
std::vector<json> realWorldChannels(SampleService& service) {
  json topics = channel("专题", 1, "topics", "", 0);
  addSubjects(topics, {{"人气精选", "subjectPage", {{"subjectCode", "hot"}}, "get", 0, 6, 6, 0, 1},
                       {"长标题与长条", "subjectPage", {{"subjectCode", "realWorld"}}, "get", 0, 20, 500, 0, 0},
                       {"最近更新", "subjectPage", {{"subjectCode", "new"}}, "get", 0, 20, 40, 0, 0}});
  json picks = channel("精选", 1, "picks", "", 0);
  // Removes the key, because channel() writes a banner type whatever it is passed, and 0 would
  // still be a given type.
  picks.erase("bannerType");
  addBanners(service, picks, {ids::kTallComicBook, ids::kLongTextBook, ids::kComicBook});
  addSubjects(picks, {{"长标题与长条", "subjectPage", {{"subjectCode", "realWorld"}}, "get", 0, 20, 500, 0, 0},
                      {"热门作品", "subjectPage", {{"subjectCode", "hot"}}, "get", 0, 20, 40, 0, 0}});
  return {topics, picks};
}

json pageConfig(SampleService& service) {
  json recommend = channel("推荐", 1, "recommend", "", 1);
  addBanners(service, recommend, {"1001", "2001", "3001"});
  addSubjects(recommend, {{"精选推荐", "subjectPage", {{"subjectCode", "featured"}}, "get", 0, 6, 6, 0, 1},
                          {"热门作品", "subjectPage", {{"subjectCode", "hot"}}, "post", 1, 20, 40, 1, 1},
                          {"最近更新", "subjectPage", {{"subjectCode", "new"}}, "get", 0, 20, 500, 1, 0}});

  json comic = channel("漫画", 1, "comic", "", 2);
  addBanners(service, comic, {"1001", "5001"});
  addSubjects(comic,
              {{"漫画热门", "subjectPage", {{"subjectCode", "hot"}, {"bookType", "1"}}, "get", 0, 20, 500, 1, 1},
               {"完结漫画", "subjectPage", {{"subjectCode", "finished"}, {"bookType", "1"}}, "get", 0, 20, 500, 1, 0}});

  json listen = channel("听书", 1, "listen", "", 0);
  addSubjects(listen,
              {{"有声小说", "subjectPage", {{"subjectCode", "hot"}, {"bookType", "3"}}, "get", 0, 20, 500, 0, 1},
               {"电台节目", "subjectPage", {{"subjectCode", "hot"}, {"bookType", "4"}}, "get", 0, 20, 500, 0, 1}});

  json rank = channel("排行", 2, "rank", "", 0);
  const std::pair<const char*, const char*> ranks[] = {{"人气榜", "hot"}, {"新书榜", "new"}, {"收藏榜", "collect"}};
  for (const auto& [name, type] : ranks) {
    json child = channel(name, 2, std::string("rank_") + type, "rank", 0);
    // The list's type serves twice, as rankType in the call and in the channel code: "hot" gives
    // "rank_hot" under the parent "rank".
    addSubjects(child, {{name, "rankPage", {{"rankType", type}}, "get", 1, 20, 500, 0, 0}});
    rank["children"].push_back(child);
  }

  json home = page("home", "首页", 1, 1, 0);
  // The array copies the channels, so subjects or banners added to them after this would not reach
  // the page.
  home["vwChannelVOS"] = json::array({recommend, comic, listen});
  for (json& c : realWorldChannels(service)) home["vwChannelVOS"].push_back(std::move(c));
  // Comes after the two channels of realWorldChannels(). Channels carry no sort number, so their
  // place in the array is their order.
  home["vwChannelVOS"].push_back(rank);
  json local = page("local", "本地", 2, 2, 0);
  local["importPageConfig"] = {{"bookQuantity", 100}, {"chapterQuantity", 2}, {"restriction", 2}};
  json shelf = page("shelf", "书架", 3, 3, 1);
  json mine = page("mine", "我的", 4, 4, 0);
  mine["myPageConfig"] = {{"ifPaid", 1}, {"showDownload", 1}};

  json data;
  data["vwPageVOS"] = json::array({home, local, shelf, mine});
  return data;
}

// A number for the device, derived from its id, so that each device keeps its own.
std::string deviceNumber(const std::string& deviceHeader) {
  // With exceptions off, a malformed header parses to a discarded value, which is no object, so
  // the id stays empty and a number is still returned.
  const json device = json::parse(deviceHeader, nullptr, false);
  std::string id;
  // contains() comes before the lookup, because [] on a const object must not be given a missing
  // key.
  if (device.is_object() && device.contains("mobileId") && device["mobileId"].is_string())
    id = device["mobileId"].get<std::string>();
  // FNV-1a over the id's bytes, wrapping at 32 bits. Nothing is stored, so the same id gives the
  // same number after a restart; without an id the start value shows as DN811C9DC5.
  uint32_t h = 2166136261u;
  for (unsigned char c : id) h = (h ^ c) * 16777619u;
  // Two letters, eight zero-padded hex digits and the terminator take 11 of the 16 bytes.
  char buf[16];
  std::snprintf(buf, sizeof buf, "DN%08X", h);
  return buf;
}

// Returns a handler that owns copies of both strings, so it can outlive the call that made it.
// `body` is inserted as markup.
httplib::Server::Handler htmlPage(const std::string& title, const std::string& body) {
  return [title, body](const httplib::Request&, httplib::Response& res) {
    res.set_content("<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body><h1>" +
                        title + "</h1>" + body + "</body></html>",
                    "text/html; charset=utf-8");
  };
}

}  // namespace

void installConfigRoutes(SampleService& service) {
  // Built anew for each request, so the banner notes follow the catalogue as it then stands.
  service.onApi("GET", "/portal/pageConfig",
                [&service](const httplib::Request&, httplib::Response& res) { api::ok(res, pageConfig(service)); });

  service.onApi("POST", "/portal/checkUpdate", [&service](const httplib::Request& req, httplib::Response& res) {
    // Copies the update record out, so the answer is put together after with() has returned.
    const UpdateInfo update = service.catalogue().with([](CatalogueData& d) { return d.update; });
    json data;
    data["updateVersion"] = update.version;
    data["updateTitle"] = update.title;
    data["updateUrl"] = service.root("web") + update.path;
    data["isForce"] = update.isForce;
    data["promptInterval"] = 24;
    data["deviceNumber"] = deviceNumber(req.get_header_value("device"));
    api::ok(res, data);
  });

  // The body is the AES text of the current roots, not an envelope.
  service.onBackup("GET", "/portal/backupDomains", [&service](const httplib::Request&, httplib::Response& res) {
    // The roots are asked for at request time, not at installation, so the answer names those in
    // force when it is made.
    json domains;
    domains["api"] = service.apiRoots();
    domains["cdn"] = service.root("static");
    domains["domain"] = service.root("web");
    domains["backApi"] = service.backupRoots();
    res.set_content(service.encrypt(domains.dump()), "text/plain; charset=utf-8");
  });
}

void installStaticRoutes(SampleService& service) {
  service.onStatic("GET", "/download/privacy.html", htmlPage("隐私政策", "<p>我们只收集提供服务所需的信息。</p>"));
  service.onStatic("GET", "/download/user.html", htmlPage("用户协议", "<p>欢迎使用Orvelle。</p>"));
}

void installWebRoutes(SampleService& service) {
  service.onWeb("GET", "/download/latest.html", htmlPage("Orvelle 新版本", "<p>新版本的安装包。</p>"));
  // The share poster's link: the web host + "detailspage?id=" + book id.
  service.onWeb("GET", "/detailspage", [&service](const httplib::Request& req, httplib::Response& res) {
    // Copies the title out, since the book belongs to the catalogue. An unknown id and an empty
    // title both end as 404.
    const std::string title = service.catalogue().with([&](CatalogueData& d) {
      const Book* b = d.book(req.get_param_value("id"));
      return b ? b->title : std::string();
    });
    if (title.empty()) {
      res.status = 404;
      return;
    }
    // Makes a page handler for this title and runs it at once on the current request.
    htmlPage(title, "<p>在Orvelle中打开阅读。</p>")(req, res);
  });
}

}  // namespace sample
