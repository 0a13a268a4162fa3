// Chapter content: the files of each kind of chapter, who may read a locked one,
// and the files on the static host (ranges, scrambling, decodable media).

#include "build_settings.h"
#include "media.h"
#include "service_fixture.h"
#include "text_gen.h"

#include <QImage>
#include <QStringDecoder>

#include <functional>

using sample_test::json;
using sample_test::ServiceTest;
namespace ids = sample::ids;
namespace records = sample_test::records;

namespace {

// Drives a running sample service over HTTP the way a reader's client does. A test asks the portal
// for the list of a chapter's files, then downloads the listed URLs from the static host and
// compares status, headers and bytes with the listing. Where the expected bytes are needed without
// HTTP, they come straight from the service's catalogue and media objects. Purchases change the
// reader's account inside the service, so the order of requests within a test matters. The last
// test builds its own service with speech turned off and reads its media directly.
class ChapterRoutesTest : public ServiceTest {
 protected:
  // Returns the raw HTTP result, so that callers can check refusals as well as data. An empty
  // token asks as a signed-out reader, and autoPurchases 1 lets the service pay for a locked
  // chapter with the reader's coins.
  httplib::Result resources(const std::string& bookId, const std::string& chapterId, const std::string& token = "",
                            int autoPurchases = 0) {
    return post("/portal/obtainingResources",
                {{"bookId", bookId},
                 {"chapterId", chapterId},
                 {"autoPurchases", autoPurchases},
                 {"screenParamsVO",
                  {{"logicalWidth", "375.0"},
                   {"logicalHeight", "812.0"},
                   {"devicePixelRatio", "2.00"},
                   {"displayRatio", nullptr},
                   {"thumbnail", false},
                   {"imageFormat", "webp"}}}},
                token);
  }
  // The files of a chapter for the signed-in reader, bought when it must be.
  json files(const std::string& bookId, const std::string& chapterId) {
    // Asking with autoPurchases 1 means that a locked chapter is bought by this call and stays
    // bought. Tests of the locked state must call resources() instead. The envelope's code is not
    // checked here.
    return envelope(resources(bookId, chapterId, signIn(), 1))["data"];
  }
  // A file of the static host by its absolute URL.
  httplib::Result fetch(const std::string& url, const httplib::Headers& headers = {}) {
    httplib::Client c("127.0.0.1", service.port("static"));
    c.set_read_timeout(20);
    // The root ends in a slash, and starting at size() - 1 keeps that slash as the start of the
    // path. With a root of 22 characters, substr(21) of root + "files/a" is "/files/a".
    return c.Get(url.substr(service.root("static").size() - 1), headers);
  }
  // Takes the bytes from the media object instead of the static host, so they are the unscrambled
  // reference for what is served. The lambda returns a copy, which stays valid after with() ends,
  // and at() throws when the chapter has no file of that name.
  std::string plainBytes(const std::string& bookId, const std::string& chapterId, const std::string& fileName) {
    return service.catalogue().with([&](sample::CatalogueData& d) {
      const sample::Book* b = d.book(bookId);
      return service.media().chapterFiles(*b, *b->chapter(chapterId))->at(fileName);
    });
  }
};

// Keeps the listing's order, so comparing the result with an expected vector checks the number and
// order of the files as well as their types.
std::vector<int> mediaTypes(const json& files) {
  std::vector<int> out;
  for (const json& f : files) out.push_back(f["mediaType"].get<int>());
  return out;
}

}  // namespace

TEST_F(ChapterRoutesTest, EachKindOfChapterHasItsFiles) {
  struct Case {
    const char* book;
    const char* chapter;
    std::vector<int> mediaTypes;
  };
  // The order inside each list counts: TimedTextMarksRiseWithinTheAudio relies on 300101 giving
  // its text first and its audio second.
  const Case cases[] = {
      {"1001", "100101", {0, 0, 0, 0}},  // page images
      {"1001", "100103", {3}},           // a PDF document
      {"2001", "200101", {1}},           // text
      {"3001", "300101", {1, 2}},        // timed text and its audio
      {"4001", "400101", {2}},           // audio
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chapter);
    const json data = files(c.book, c.chapter);
    // typeErrors returns the mismatches as texts, so comparing with an empty vector makes a
    // failure print them.
    EXPECT_EQ(sample_test::typeErrors(data, json::array({records::chapterFile()})), std::vector<std::string>());
    EXPECT_EQ(mediaTypes(data), c.mediaTypes);
    for (const json& f : data) {
      // rfind with position 0 tries only the start of the text, so a result of 0 means "starts
      // with".
      EXPECT_EQ(f["url"].get<std::string>().rfind(service.root("static") + "files/", 0), 0u);
      auto file = fetch(f["url"]);
      // An ASSERT, because the lines below dereference the result, which is empty when the
      // connection failed.
      ASSERT_TRUE(file);
      EXPECT_EQ(file->status, 200);
      EXPECT_EQ(file->body.size(), f["size"].get<size_t>());
      EXPECT_EQ(file->get_header_value("Content-Length"), std::to_string(file->body.size()));
    }
  }
}

TEST_F(ChapterRoutesTest, LockedChaptersOpenOnlyForTheirOwnersOrAfterPurchase) {
  const std::string reader = signIn();
  const std::string poor = signIn(ids::kPoorMobile, ids::kPoorPassword);
  struct Case {
    const char* chapter;
    std::string token;
    int autoPurchases;
    int code;
  };
  // The rows run in order against one account. The automatic purchase changes what later rows see:
  // 100104 answers 600 to the reader before it and 200 after it, even with autoPurchases 0.
  const Case cases[] = {
      {"100101", "", 0, 200},      // free, signed out
      {"100104", "", 0, 401},      // locked, signed out
      {"100104", reader, 0, 600},  // locked, not bought
      {"100103", reader, 0, 200},  // owned
      {"100104", poor, 1, 600},    // automatic purchase without coins
      {"100104", reader, 1, 200},  // automatic purchase
      {"100104", reader, 0, 200},  // bought now
      {"999999", reader, 0, 600},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(envelope(resources("1001", c.chapter, c.token, c.autoPurchases))["code"], c.code)
        << c.chapter << " auto " << c.autoPurchases;
  }
  // Exactly one charge of 40 from a balance of 500 leaves 460. The chapter already owned and the
  // repeated request for the bought one cost nothing.
  EXPECT_EQ(profile(reader)["balance"], 500 - 40);
  EXPECT_EQ(lockIcon("1001", "100104", reader), 2);
  EXPECT_EQ(envelope(post("/portal/obtainingResources", {{"bookId", 1001}, {"chapterId", "100101"}}))["code"], 501)
      << "a book id as a number is refused";
}

TEST_F(ChapterRoutesTest, RangesServeTheRestOfAFile) {
  const json page = files("1001", "100101")[0];
  const auto whole = fetch(page["url"]);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->get_header_value("Accept-Ranges"), "bytes");
  const size_t size = whole->body.size();
  // The first byte, the second, the middle and the last. At size - 1 a single byte is left, so
  // Content-Length is 1 and both ends of Content-Range are size - 1.
  for (size_t from : {size_t{0}, size_t{1}, size / 2, size - 1}) {
    const auto rest = fetch(page["url"], {{"Range", "bytes=" + std::to_string(from) + "-"}});
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->status, 206) << from;
    EXPECT_EQ(rest->body, whole->body.substr(from));
    EXPECT_EQ(rest->get_header_value("Content-Range"),
              "bytes " + std::to_string(from) + "-" + std::to_string(size - 1) + "/" + std::to_string(size));
    EXPECT_EQ(rest->get_header_value("Content-Length"), std::to_string(size - from));
  }
  // Offsets run from 0 to size - 1, so size is the first one that no longer names a byte.
  const auto past = fetch(page["url"], {{"Range", "bytes=" + std::to_string(size) + "-"}});
  ASSERT_TRUE(past);
  EXPECT_EQ(past->status, 416) << "a file already complete has nothing left to send";
  EXPECT_EQ(fetch(service.root("static") + "files/1001/100101/../p01.png")->status, 404);
}

TEST_F(ChapterRoutesTest, ScrambledFilesDifferOnlyAtEveryMultipleOf1024) {
  // 100104 is a locked chapter, so files() buys it here before listing its pages.
  const json pages = files("1001", "100104");
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_EQ(pages[0]["encType"], 0);
  EXPECT_EQ(pages[1]["encType"], 1) << "one page of the chapter is scrambled";
  const std::string plain = plainBytes("1001", "100104", pages[1]["fileName"]);
  // The listing's encType goes back to the static host as a request header, and the service's
  // request log is checked for it further down.
  const auto served = fetch(pages[1]["url"], {{"encType", "1"}});
  ASSERT_TRUE(served);
  ASSERT_EQ(served->body.size(), plain.size());
  // More than 4096 bytes puts at least five changed offsets in the file: 0, 1024, 2048, 3072 and
  // 4096.
  ASSERT_GT(plain.size(), 4096u);
  for (size_t i = 0; i < plain.size(); ++i) {
    // The XOR is computed as an int, hence the cast back to char before comparing.
    const char expected = i % 1024 == 0 ? static_cast<char>(plain[i] ^ build_settings::kImageXor) : plain[i];
    ASSERT_EQ(served->body[i], expected) << "at " << i;
  }
  // XOR with the same value undoes itself, so one function both scrambles and restores.
  EXPECT_EQ(sample::scrambled(served->body), plain);
  EXPECT_EQ(
      service.requestsTo("/files/1001/100104/" + pages[1]["fileName"].get<std::string>()).back().header("encType"),
      "1");
  QImage scrambled, unscrambled;
  // Byte 0 is among the changed ones, which breaks the signature by which an image format is
  // recognised.
  EXPECT_FALSE(scrambled.loadFromData(QByteArray::fromStdString(served->body)));
  EXPECT_TRUE(unscrambled.loadFromData(QByteArray::fromStdString(plain)));
  // A range of a scrambled file is the same slice of the scrambled bytes.
  const auto rest = fetch(pages[1]["url"], {{"Range", "bytes=1000-"}, {"encType", "1"}});
  // Offset 1024 of the file is offset 24 of this slice. Scrambling counted from the start of the
  // slice would change offsets 0 and 1024 instead and fail here.
  EXPECT_EQ(rest->body, served->body.substr(1000));
}

TEST_F(ChapterRoutesTest, MediaDecode) {
  for (const char* chapter : {"100101", "100102", "100104"}) {
    for (const json& page : files("1001", chapter)) {
      std::string bytes = fetch(page["url"])->body;
      // Pages marked with encType 1 must be restored first, since the scrambled bytes do not load
      // as an image.
      if (page["encType"] == 1) bytes = sample::scrambled(bytes);
      QImage image;
      ASSERT_TRUE(image.loadFromData(QByteArray::fromStdString(bytes))) << page["url"];
      EXPECT_EQ(image.width(), page["width"].get<int>());
      EXPECT_EQ(image.height(), page["height"].get<int>());
    }
  }
  const std::string pdf = fetch(files("1001", "100103")[0]["url"])->body;
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  // In a PDF, /Count in the page tree gives the number of pages.
  EXPECT_NE(pdf.find("/Count 3"), std::string::npos) << "a few pages";
  const std::string wav = fetch(files("4001", "400101")[0]["url"])->body;
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  // Bytes 4 to 7 of a RIFF file hold a size, so the format name starts at 8, followed directly by
  // the "fmt " chunk.
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  // 44 bytes of header, then more than 16000 bytes of samples.
  EXPECT_GT(wav.size(), 44u + 16000u) << "more than a moment of sound";
  QImage cover;
  EXPECT_TRUE(cover.loadFromData(QByteArray::fromStdString(
      fetch(getData("/portal/bookDetail?bookId=2001")["bookCover"].get<std::string>())->body)));
}

TEST_F(ChapterRoutesTest, NovelChaptersAreLongChineseProseThatStaysTheSame) {
  const std::string text = fetch(files("2001", "200102")[0]["url"])->body;
  const QString chapter = QString::fromUtf8(text);
  // QString counts UTF-16 units, not UTF-8 bytes: 3000 Chinese characters take about 9000 bytes in
  // the served text.
  EXPECT_GE(chapter.size(), 3000);
  EXPECT_GE(chapter.split(QLatin1Char('\n')).size(), 10) << "paragraphs separated by line breaks";
  EXPECT_TRUE(chapter.contains(QStringLiteral("。")));
  // A second, separate service must produce identical text, so the prose may not depend on
  // anything that differs between instances, such as the time or an unseeded random source.
  sample::SampleService other;
  ASSERT_TRUE(other.start());
  const std::string again = other.catalogue().with([&](sample::CatalogueData& d) {
    const sample::Book* b = d.book("2001");
    return other.media().chapterFiles(*b, *b->chapter("200102"))->at("200102.txt");
  });
  EXPECT_EQ(again, text);
}

// The chapter texts of the odd-texts novel come as servers in the wild send them.
TEST_F(ChapterRoutesTest, OddChapterTextsComeInTheirEnvelopeCharsetOrEmpty) {
  const std::string book = ids::kOddTextsBook;
  // A chapter id of this novel is the book id with a two-digit number appended, and the expected
  // text is computed from both ids.
  const auto text = [&](const char* n) { return sample::text::chapterText(book, book + n); };
  struct Case {
    const char* chapter;
    std::string contentType;
    std::function<void(const std::string& body)> check;
  };
  const Case cases[] = {
      {"01", "text/plain; charset=utf-8", [&](const std::string& body) { EXPECT_EQ(body, text("01")); }},
      {"02", "application/json; charset=utf-8",
       [&](const std::string& body) {
         const json envelope = json::parse(body);
         EXPECT_EQ(envelope["code"], 200);
         EXPECT_EQ(envelope["message"], "success");
         EXPECT_EQ(envelope["data"], text("02"));
       }},
      {"03", "text/plain; charset=GBK",
       [&](const std::string& body) {
         // The expected text is UTF-8, so both sides are turned into QStrings before they are
         // compared.
         EXPECT_EQ(QStringDecoder("GBK")(QByteArray::fromStdString(body)), QString::fromStdString(text("03")));
       }},
      {"04", "application/json; charset=utf-8",
       [&](const std::string& body) { EXPECT_EQ(json::parse(body)["code"], 404); }},
      {"05", "text/plain; charset=utf-8", [&](const std::string& body) { EXPECT_EQ(body, ""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chapter);
    const json listed = files(book, book + c.chapter);
    ASSERT_EQ(mediaTypes(listed), std::vector<int>({1}));
    const auto answer = fetch(listed[0]["url"]);
    ASSERT_TRUE(answer);
    // The status is 200 in each case, so the failure of chapter 04 shows only in the code inside
    // its JSON, and chapter 05 is a successful answer with no text.
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Content-Type"), c.contentType);
    c.check(answer->body);
  }
}

TEST_F(ChapterRoutesTest, TimedTextMarksRiseWithinTheAudio) {
  const json data = files("3001", "300101");
  const std::string text = fetch(data[0]["url"])->body;
  const std::string wav = fetch(data[1]["url"])->body;
  // Marks: "[hh:mm:ss]", two digits each.
  std::vector<int> seconds;
  // The search resumes one character after each bracket, so a "[" that opens no mark is passed
  // over.
  for (size_t at = text.find('['); at != std::string::npos; at = text.find('[', at + 1)) {
    const std::string m = text.substr(at, 10);
    // Near the end of the text substr gives fewer than 10 characters, so the length is tested
    // before any index is read.
    const bool digits = m.size() == 10 && m[9] == ']' && m[3] == ':' && m[6] == ':' &&
                        std::all_of(m.begin() + 1, m.begin() + 9, [](char c) { return c == ':' || std::isdigit(c); });
    // "[00:01:05]" gives 0 * 3600 + 1 * 60 + 5 = 65 seconds.
    if (digits)
      seconds.push_back(std::stoi(m.substr(1, 2)) * 3600 + std::stoi(m.substr(4, 2)) * 60 + std::stoi(m.substr(7, 2)));
  }
  // Must stop the test when it fails, because front() and back() below need a vector that is not
  // empty.
  ASSERT_GE(seconds.size(), 5u);
  EXPECT_EQ(seconds.front(), 0);
  EXPECT_TRUE(std::is_sorted(seconds.begin(), seconds.end()));
  EXPECT_EQ(text.rfind("[00:00:00]", 0), 0u) << "the text starts with a mark";
  // Reads four bytes with the lowest first, starting from the highest: 00 7D 00 00 gives 0x7D00 =
  // 32000. The cast to unsigned char keeps bytes from 0x80 up from being sign-extended.
  auto le32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(wav[at + i]);
    return v;
  };
  // These offsets hold for a 44-byte header in which the data chunk directly follows a 16-byte
  // "fmt " chunk. 96000 data bytes at 32000 per second are 3 seconds.
  const double duration = double(le32(40)) / double(le32(28));  // data bytes / bytes per second
  EXPECT_LT(seconds.back(), duration);
}

TEST(ChapterMediaFallback, WithoutSpeechTheAudioIsTonesOfTheSameLayout) {
  sample::ServiceOptions options;
  options.speech = false;
  sample::SampleService service(options);
  // The service is never started, because the files are taken from its media object without HTTP.
  // The result must stay in a variable, as wav and text below refer to strings it holds.
  const auto files = service.catalogue().with([&](sample::CatalogueData& d) {
    const sample::Book* b = d.book("3001");
    return service.media().chapterFiles(*b, *b->chapter("300101"));
  });
  const std::string& wav = files->at("300101.wav");
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  const std::string& text = files->at("300101.txt");
  EXPECT_EQ(text.rfind("[00:00:00]", 0), 0u);
  EXPECT_NE(text.find("[00:00:03]"), std::string::npos) << "one sentence every three seconds";
}
