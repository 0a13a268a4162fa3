// The comic reader's vertical list while it scrolls: frame times through cached
// pages that arrive and decode meanwhile, resident memory after 20 and after
// 200 pages, and tall strips decoded in bands. Run it at the phone's pixel ratio:
//   QT_SCALE_FACTOR=2 build/release/bench/comic_scroll_bench
// Counters: mean_frame_ms, max_frame_ms, rss_ratio (200 pages / 20 pages).

#include "common/utils/list/body_entitys.h"
#include "pages/comic/cache/comic_image_decoder.h"
#include "pages/comic/cache/my_cache_manager.h"
#include "pages/comic/list/comic_entries.h"
#include "pages/comic/widgets/comic_mode_views.h"
#include "pages/comic/widgets/image_with_retry.h"
#include "pages/comic/widgets/page_picture.h"
#include "platform/scroll_controller.h"
#include "platform/scroll_view.h"
#include "sample_service.h"
#include "support/frame_timing.h"
#include "support/resident_memory.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

struct Loopback {
  sample::SampleService service;
  QTemporaryDir dir;
  MyCacheManager* cache = nullptr;
  Loopback() {
    if (!service.start()) std::abort();
    cache = new MyCacheManager(dir.path() + QStringLiteral("/customCacheKey"));
  }
  QString url(const QString& name) const {
    return QString::fromStdString(service.root("static")) + QStringLiteral("comic/image/") + name;
  }
  // Every file in the cache, under the keys the list asks for, before the list shows them.
  void prefetch(const std::vector<std::pair<QString, QString>>& urlsAndKeys) {
    int closed = 0;
    for (const auto& [address, key] : urlsAndKeys) {
      FileStream* stream = cache->getFileStream(address, key);
      QObject::connect(stream, &FileStream::closed, [&closed] { ++closed; });
    }
    while (closed < static_cast<int>(urlsAndKeys.size()))
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
};

Loopback& loopback() {
  static Loopback* l = new Loopback;
  return *l;
}

std::vector<QString> pageNames(int count, int width, int height, const char* extension = "png") {
  std::vector<QString> names;
  for (int i = 0; i < count; ++i)
    names.push_back(QStringLiteral("%1x%2-%3.%4").arg(width).arg(height).arg(i + 1).arg(QLatin1String(extension)));
  return names;
}

// A page's file as the chapter lists it, and the prefix of its cache key.
struct PageFile {
  ObtainingResourcesResponse file;
  QString keyPrefix;
};

std::vector<PageFile> pageFiles(const std::vector<QString>& names, int width, int height) {
  std::vector<PageFile> pages;
  for (size_t i = 0; i < names.size(); ++i) {
    ObtainingResourcesResponse file;
    file.url = loopback().url(names[i]);
    file.sort = static_cast<qint64>(i + 1);
    file.width = width;
    file.height = height;
    file.encType = 0;
    file.mediaType = 0;
    pages.push_back({file, names[i].section('.', 0, 0)});
  }
  return pages;
}

// The pages in the cache under the keys that the list's pages ask for: the scroll
// then reads files already there, as the bench means to time.
void prefetch(const std::vector<PageFile>& pages) {
  std::vector<std::pair<QString, QString>> urlsAndKeys;
  for (const PageFile& page : pages)
    urlsAndKeys.emplace_back(*page.file.url, ImageWithRetry::cacheKeyOf(page.keyPrefix, page.file));
  loopback().prefetch(urlsAndKeys);
}

std::unique_ptr<BodyEntitys> entriesOf(const std::vector<PageFile>& pages) {
  auto body = std::make_unique<BodyEntitys>();
  std::vector<BodyEntitys::Entry> entries;
  for (size_t i = 0; i < pages.size(); ++i)
    entries.push_back(std::make_shared<ImageVerticalBuilder>(
        0, nullptr, pages[i].file, pages[i].keyPrefix, i + 1 == pages.size(), ComicEntryContext{loopback().cache, {}}));
  body->addAll(std::move(entries));
  return body;
}

// Until every page on screen in `list` shows its picture (or its error face);
// those built ahead go on decoding meanwhile.
void waitForShownPages(const QWidget& list) {
  const auto pending = [&list] {
    const QList<PagePicture*> pages = list.findChildren<PagePicture*>();
    return std::any_of(pages.begin(), pages.end(), [&list](const PagePicture* page) {
      const QRect onList(page->mapTo(&list, QPoint(0, 0)), page->size());
      return page->face() == PagePicture::Face::progress && onList.intersects(list.rect());
    });
  };
  while (pending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Scrolls `view` from its offset by `step` per frame until `until`, timing each
// frame: the step, the events it causes (layout, pictures that arrive) and the
// one paint that brings the window up to date. Given `readIn` (the list), it
// waits after each frame until the pages on screen show: every page passes
// through the decoder, as when a reader looks at each, however loaded the
// machine is.
void scroll(platform::ScrollController& controller, QWidget& view, double step, double until,
            bench_support::Frames& frames, const QWidget* readIn = nullptr) {
  bench_support::PaintCount paints(&view);
  for (double at = controller.offset(); at < until; at += step) {
    bench_support::timeFrame(view, paints, frames, [&] { controller.jumpTo(at); });
    if (readIn) waitForShownPages(*readIn);
  }
}

void scrollBench(benchmark::State& state, int count, int width, int height, const char* extension = "png") {
  const std::vector<PageFile> pages = pageFiles(pageNames(count, width, height, extension), width, height);
  prefetch(pages);
  bench_support::Frames frames;
  for (auto _ : state) {
    ComicImageDecoder::instance().clear();
    auto body = entriesOf(pages);
    platform::ScrollController controller;
    ComicVerticalView view(body.get(), &controller, nullptr);
    view.resize(375, 812);
    view.show();
    QCoreApplication::processEvents();
    scroll(controller, view, 40, controller.position()->maxScrollExtent(), frames);
  }
  state.counters["mean_frame_ms"] = frames.mean();
  state.counters["max_frame_ms"] = frames.worst;
  state.counters["frames"] = frames.count;
  bench_support::reportLongest(state, frames);
}

void BM_ScrollSixtyPages(benchmark::State& state) { scrollBench(state, 60, 800, 1200); }
BENCHMARK(BM_ScrollSixtyPages)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_ScrollTallStrips(benchmark::State& state) { scrollBench(state, 6, 800, 15000); }
BENCHMARK(BM_ScrollTallStrips)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// JPEG strips: each band is clipped inside the reader.
void BM_ScrollTallJpegStrips(benchmark::State& state) { scrollBench(state, 6, 800, 15000, "jpg"); }
BENCHMARK(BM_ScrollTallJpegStrips)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Each page shows before the scroll goes on, so that the figures do not depend
// on how far the decoding threads lag behind on a loaded machine.
void BM_ResidentAfter20And200Pages(benchmark::State& state) {
  const std::vector<PageFile> pages = pageFiles(pageNames(200, 800, 1200), 800, 1200);
  prefetch(pages);
  for (auto _ : state) {
    ComicImageDecoder::instance().clear();
    auto body = entriesOf(pages);
    platform::ScrollController controller;
    ComicVerticalView view(body.get(), &controller, nullptr);
    view.resize(375, 812);
    view.show();
    QCoreApplication::processEvents();
    const double pageHeight = 375.0 * 1200 / 800;
    bench_support::Frames frames;
    scroll(controller, view, 200, 20 * pageHeight, frames, view.list());
    const long after20 = bench_support::residentKb();
    scroll(controller, view, 200, 200 * pageHeight, frames, view.list());
    const long after200 = bench_support::residentKb();
    state.counters["rss20_mb"] = after20 / 1024.0;
    state.counters["rss200_mb"] = after200 / 1024.0;
    state.counters["rss_ratio"] = after20 ? double(after200) / after20 : 0;
    state.counters["decoded_cache_mb"] = ComicImageDecoder::instance().cachedBytes() / 1048576.0;
  }
}
BENCHMARK(BM_ResidentAfter20And200Pages)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
