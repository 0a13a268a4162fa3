// Decoding the two largest answers the client reads, against parsing the same
// bytes with nlohmann alone: the record mapping should cost no more than the
// parse itself (counter "ratio", whole decode / bare parse, at most 2).

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "data/entities/book_detail.h"
#include "data/entities/class_page.h"
#include "data/entities/response_info.h"
#include "data/entities/wire/json_reader.h"
#include "data/entities/wire/json_writer.h"

namespace {

using Json = nlohmann::ordered_json;

// Takes the payload by value so that callers can move a large list in without copying it. The
// ordered Json keeps insertion order, so the bytes run code, message, data.
std::string envelope(Json data) {
  Json body = Json::object();
  body["code"] = 200;
  body["message"] = "success";
  body["data"] = std::move(data);
  return body.dump();
}

// Numbers travel as strings here, the total included, so the decoder has to convert them. For i =
// 301 the card has id "100301", chapter 301 % 300 = 1, bookStatus "1" and bookType 1 + 301 % 4 =
// "2".
std::string classPageBytes(int cards) {
  Json list = Json::array();
  for (int i = 0; i < cards; ++i) {
    const std::string id = std::to_string(100000 + i);
    list.push_back({{"id", id},
                    {"cover", "https://static.example/cover/" + id + ".webp"},
                    {"bookId", id},
                    {"title", "书名第" + std::to_string(i) + "部"},
                    {"styleName", "玄幻"},
                    {"updateTo", "第" + std::to_string(i % 300) + "章 风起"},
                    {"bookStatus", i % 2 ? "1" : "0"},
                    {"bookType", std::to_string(1 + i % 4)},
                    {"recommendation", "一段推荐语，讲述这本书最打动人的地方。"},
                    {"styles", Json::array({{{"key", "4"}, {"value", "玄幻"}}, {{"key", "7"}, {"value", "冒险"}}})}});
  }
  return envelope({{"total", std::to_string(cards)}, {"title", "热门"}, {"list", std::move(list)}});
}

// Here counts, prices and flags are real JSON numbers. The first 20 chapters carry ifFree 0 and
// lockIconStatus 1: i = 19 gives "c19" with sort 20 and ifFree 0, while i = 20 gives "c20" with
// sort 21, ifFree 2 and lockIconStatus 3.
std::string bookDetailBytes(int chapters) {
  Json list = Json::array();
  for (int i = 0; i < chapters; ++i) {
    list.push_back({{"bookId", "b100"},
                    {"chapterId", "c" + std::to_string(i)},
                    {"chapterName", "第" + std::to_string(i + 1) + "章 长夜"},
                    {"sort", i + 1},
                    {"ifFree", i < 20 ? 0 : 2},
                    {"price", 5},
                    {"vipPrice", 3},
                    {"lockIconStatus", i < 20 ? 1 : 3},
                    {"size", 40000 + i},
                    {"supportOnline", 1}});
  }
  return envelope({{"bookId", "b100"},
                   {"title", "长夜"},
                   {"bookCover", "https://static.example/cover/b100.webp"},
                   {"bookType", "2"},
                   {"total", chapters},
                   {"author", "作者"},
                   {"styles", Json::array({"玄幻"})},
                   {"desc", "简介"},
                   {"updateDate", "2024-01-02"},
                   {"updateTo", "第2000章"},
                   {"price", 500},
                   {"vipPrice", 400},
                   {"ifFree", 0},
                   {"bookStatus", "0"},
                   {"turnWay", 0},
                   {"chapterInfos", std::move(list)},
                   {"styles2", Json::array({{{"styleName", "玄幻"}, {"styleNo", 4}}})}});
}

// The way a repository gets a record: bytes, envelope, then the record of its data.
template <class Record>
Record decode(const std::string& bytes) {
  // Kept as a named local so that its data is still alive while the record is read from it.
  wire::Decoded<ResponseInfo> info = ResponseInfo::fromJson(wire::parse(bytes).value());
  return Record::fromJson(info->data).value();
}

// The decode parses the bytes again itself, so its time contains a full parse plus the mapping.
// With 400 us bare and 700 us decoded the ratio is 1.75, and the mapping took about 300 us.
template <class Record>
void compareWithBareParse(benchmark::State& state, const std::string& bytes) {
  using Clock = std::chrono::steady_clock;
  // The braces matter: a duration of double is otherwise left uninitialised, and these two are
  // summed over the whole loop.
  std::chrono::duration<double> decodeTime{}, parseTime{};
  for (auto _ : state) {
    const auto start = Clock::now();
    Json bare = Json::parse(bytes);
    benchmark::DoNotOptimize(bare);
    // One reading ends the parse interval and starts the decode interval. Both results are
    // destroyed at the end of the loop body, after the last reading, so freeing them counts in
    // neither.
    const auto parsed = Clock::now();
    Record record = decode<Record>(bytes);
    benchmark::DoNotOptimize(record);
    const auto decoded = Clock::now();
    parseTime += parsed - start;
    decodeTime += decoded - parsed;
    // Only the decode is reported as the iteration's time, which takes effect because the
    // registrations below ask for manual time.
    state.SetIterationTime(std::chrono::duration<double>(decoded - parsed).count());
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["bare_parse_us"] = parseTime.count() / runs * 1e6;
  state.counters["decode_us"] = decodeTime.count() / runs * 1e6;
  // Both sums cover the same number of runs, so the totals can be divided directly.
  state.counters["ratio"] = decodeTime.count() / parseTime.count();
  state.SetBytesProcessed(static_cast<int64_t>(bytes.size()) * state.iterations());
}

void BM_ClassPageResponse1000Cards(benchmark::State& state) {
  // Static because the library may call this function several times while it settles the iteration
  // count; the answer is built once.
  static const std::string bytes = classPageBytes(1000);
  compareWithBareParse<ClassPageResponse>(state, bytes);
}
BENCHMARK(BM_ClassPageResponse1000Cards)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BookDetailResponse2000Chapters(benchmark::State& state) {
  static const std::string bytes = bookDetailBytes(2000);
  compareWithBareParse<BookDetailResponse>(state, bytes);
}
BENCHMARK(BM_BookDetailResponse2000Chapters)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
