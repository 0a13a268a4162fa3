// Page configuration and the backup roots' list of domains.

#include "routes.h"
#include "sample_service.h"

#include <nlohmann/json.hpp>

namespace sample {
namespace {

using json = nlohmann::ordered_json;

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

json pageConfig() {
  json home = page("home", "首页", 1, 1, 0);
  json general;
  general["channelName"] = "推荐";
  general["channelType"] = 1;
  general["parentCode"] = "";
  general["channelCode"] = "recommend";
  general["bannerType"] = 1;
  general["banner"] = json::array();
  general["subjects"] = json::array();
  general["children"] = json::array();
  json rank = general;
  rank["channelName"] = "排行";
  rank["channelType"] = 2;
  rank["channelCode"] = "rank";
  rank["bannerType"] = 0;
  home["vwChannelVOS"] = json::array({general, rank});

  json local = page("local", "本地", 2, 2, 0);
  local["importPageConfig"] = {{"bookQuantity", 100}, {"chapterQuantity", 2}, {"restriction", 2}};
  json shelf = page("shelf", "书架", 3, 3, 1);
  json mine = page("mine", "我的", 4, 4, 0);
  mine["myPageConfig"] = {{"ifPaid", 1}, {"showDownload", 1}};

  json data;
  data["vwPageVOS"] = json::array({home, local, shelf, mine});
  return data;
}

}  // namespace

void installConfigRoutes(SampleService& service) {
  service.onApi("GET", "/portal/pageConfig", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(SampleService::envelope(200, "success", pageConfig().dump()), "application/json; charset=utf-8");
  });

  // The body is the AES text of the current roots, not an envelope.
  service.onBackup("GET", "/portal/backupDomains", [&service](const httplib::Request&, httplib::Response& res) {
    json domains;
    domains["api"] = service.apiRoots();
    domains["cdn"] = service.root("static");
    domains["domain"] = service.root("web");
    domains["backApi"] = service.backupRoots();
    res.set_content(service.encrypt(domains.dump()), "text/plain; charset=utf-8");
  });
}

void installStaticRoutes(SampleService& service) {
  auto page = [](const char* title) {
    return [title](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string("<!doctype html><html><head><meta charset=\"utf-8\"><title>") + title +
                          "</title></head><body><h1>" + title + "</h1></body></html>",
                      "text/html; charset=utf-8");
    };
  };
  service.onStatic("GET", "/download/privacy.html", page("隐私政策"));
  service.onStatic("GET", "/download/user.html", page("用户协议"));
}

}  // namespace sample
