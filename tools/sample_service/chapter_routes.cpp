// Chapter content: the files of a chapter, and the files themselves on the
// static host (with Range support, scrambled where encType is 1), covers,
// banners and avatars.

#include "api.h"
#include "catalogue.h"
#include "file_caching.h"
#include "media.h"
#include "routes.h"
#include "sample_service.h"

namespace sample {

std::string contentTypeOf(const std::string& fileName, FileKind kind) {
  // The kind is tested before the extension because the enveloped and GBK texts are also named
  // ".txt", which would otherwise give them the UTF-8 plain text type.
  if (kind == FileKind::EnvelopedText || kind == FileKind::RefusingEnvelope) return "application/json; charset=utf-8";
  if (kind == FileKind::GbkText) return "text/plain; charset=GBK";
  // Only the text after the last dot counts, compared case-sensitively; a name without a dot falls
  // through to the octet-stream default.
  const auto dot = fileName.rfind('.');
  const std::string ext = dot == std::string::npos ? "" : fileName.substr(dot + 1);
  if (ext == "png") return "image/png";
  if (ext == "jpg") return "image/jpeg";
  if (ext == "pdf") return "application/pdf";
  if (ext == "txt") return "text/plain; charset=utf-8";
  if (ext == "wav") return "audio/wav";
  return "application/octet-stream";
}

namespace {

using api::json;

// "/files/b/c/f" -> {"files", "b", "c", "f"}
std::vector<std::string> segments(const std::string& path) {
  std::vector<std::string> out;
  // Starting at 1 skips the leading slash, so the path must not be empty: substr(1) of an empty
  // string throws. A trailing slash yields an empty last part.
  size_t from = 1;
  for (size_t slash; (slash = path.find('/', from)) != std::string::npos; from = slash + 1)
    out.push_back(path.substr(from, slash - from));
  out.push_back(path.substr(from));
  return out;
}

// Holds copies, not pointers into the catalogue, so that a handler can go on using them after the
// lock is released, even if reset() replaces the data.
struct Found {
  Book book;
  Chapter chapter;
};

std::optional<Found> findChapter(SampleService& service, const std::string& bookId, const std::string& chapterId) {
  return service.catalogue().with([&](CatalogueData& d) -> std::optional<Found> {
    const Book* b = d.book(bookId);
    const Chapter* c = b ? b->chapter(chapterId) : nullptr;
    if (!c) return std::nullopt;
    return Found{*b, *c};
  });
}

}  // namespace

void installChapterRoutes(SampleService& service) {
  // A chapter the user cannot read answers 401 while signed out, else 600; with
  // "autoPurchases" 1 it is bought first when the coins suffice.
  service.onApi("POST", "/portal/obtainingResources", [&service](const httplib::Request& req, httplib::Response& res) {
    api::Fields f(req);
    const auto bookId = f.text("bookId"), chapterId = f.text("chapterId");
    const int64_t autoPurchases = f.integer("autoPurchases").value_or(0);
    f.object("screenParamsVO");
    if (!f.valid() || !bookId || !chapterId) return api::fail(res, api::kBadParameter);
    int code = 200;
    std::string message;
    // The check and the purchase share one lock, so no other request can change the user's coins
    // or ownership between them. The callback only sets code and message; code still being 200
    // afterwards means the chapter may be read.
    service.catalogue().with([&](CatalogueData& d) {
      const Book* b = d.book(*bookId);
      const Chapter* c = b ? b->chapter(*chapterId) : nullptr;
      User* user = api::signedIn(d, req);
      if (!c) {
        code = api::kRefused;
        message = "章节不存在";
        return;
      }
      // user may be null here: a chapter that is free for everyone needs no sign-in, so this test
      // comes before the 401 branch.
      if (d.readable(user, *b, *c)) return;
      if (!user) {
        code = api::kNotSignedIn;
      } else if (autoPurchases != 1) {
        code = api::kRefused;
        message = "请购买后阅读";
      } else if (const BuyResult bought = d.buyChapters(*user, *b, {c}, "1", c->chapterId); !bought.bought) {
        code = api::kRefused;
        message = bought.msg;
      }
    });
    if (code != 200) return api::fail(res, code, message.empty() ? api::messageOf(code) : message);
    // findChapter locks the catalogue itself, so it must stay outside the callback above:
    // std::mutex is not recursive.
    const auto found = findChapter(service, *bookId, *chapterId);
    const auto files = service.media().chapterFiles(found->book, found->chapter);
    json list = json::array();
    for (size_t i = 0; i < found->chapter.files.size(); ++i) {
      const ChapterFile& file = found->chapter.files[i];
      json j;
      j["url"] = api::staticUrl(service, "files/" + *bookId + "/" + *chapterId + "/" + file.fileName);
      j["sort"] = static_cast<int>(i + 1);
      j["height"] = file.height;
      j["width"] = file.width;
      j["fileName"] = file.fileName;
      j["encType"] = file.encType;
      // at() throws for a missing name, so the media store must return an entry for each file the
      // chapter lists.
      j["size"] = static_cast<int64_t>(files->at(file.fileName).size());
      j["mediaType"] = file.mediaType;
      list.push_back(j);
    }
    api::ok(res, list);
  });

  // Files are served as stored: a file of encType 1 is scrambled at rest, so a
  // ranged request gets the same scrambled bytes as the whole file has there.
  service.onStatic("GET", "/files/*/*/*", [&service](const httplib::Request& req, httplib::Response& res) {
    // For "/files/1001/100102/p01.png" parts[0] is "files", followed by the book, the chapter and
    // the file name.
    const std::vector<std::string> parts = segments(req.path);
    const auto found = findChapter(service, parts[1], parts[2]);
    const std::string& fileName = parts[3];
    const ChapterFile* file = nullptr;
    if (found)
      for (const ChapterFile& f : found->chapter.files)
        if (f.fileName == fileName) file = &f;
    if (!file) {
      res.status = 404;
      return;
    }
    const auto files = service.media().chapterFiles(found->book, found->chapter);
    const std::string& bytes = files->at(fileName);
    res.set_header("Accept-Ranges", "bytes");
    // Scrambled offsets count from the start of the file, so the whole file is passed on: in a
    // range starting at byte 1000, the altered byte of offset 1024 is at position 24.
    answerCachedFile(req, res, file->encType == 1 ? scrambled(bytes) : bytes, contentTypeOf(fileName, file->kind));
  });

  const auto picture = [&service](const httplib::Request& req, httplib::Response& res) {
    const std::string path = req.path.substr(1);
    const auto bytes = service.media().picture(path);
    if (!bytes) {
      res.status = 404;
      return;
    }
    // Png merely stands for "no special text kind" here, so the extension decides and a ".jpg"
    // cover is still answered as image/jpeg.
    res.set_content(*bytes, contentTypeOf(path, FileKind::Png));
  };
  for (const char* pattern : {"/covers/*", "/banners/*", "/avatars/*"}) service.onStatic("GET", pattern, picture);
}

}  // namespace sample
