// Every test case starts its own sample service, so starting must stay cheap;
// media are made on first request, and what that first request costs is here too.

#include "catalogue.h"
#include "media.h"
#include "sample_service.h"

#include <benchmark/benchmark.h>

static void BM_SampleServiceStartAndStop(benchmark::State& state) {
  for (auto _ : state) {
    sample::SampleService service;
    if (!service.start()) state.SkipWithError("cannot start");
    service.stop();
  }
}
BENCHMARK(BM_SampleServiceStartAndStop)->Unit(benchmark::kMillisecond);

// One chapter's files made from nothing: book, chapter, speech on or off.
static void BM_MakeChapterMedia(benchmark::State& state, const char* bookId, const char* chapterId, bool speech) {
  const sample::CatalogueData data = sample::sampleCatalogue();
  const sample::Book& book = *data.book(bookId);
  for (auto _ : state) {
    sample::MediaStore store(speech, std::string());  // in memory: each round makes them anew
    benchmark::DoNotOptimize(store.chapterFiles(book, *book.chapter(chapterId)));
  }
}
BENCHMARK_CAPTURE(BM_MakeChapterMedia, comic_png_pages, "1001", "100101", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MakeChapterMedia, comic_pdf, "1001", "100103", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MakeChapterMedia, novel_text, "2001", "200101", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MakeChapterMedia, listening_speech, "3001", "300101", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MakeChapterMedia, listening_tones, "3001", "300101", false)->Unit(benchmark::kMillisecond);
