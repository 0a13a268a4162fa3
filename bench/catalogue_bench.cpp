// A general channel of the home tab with 500 book cards whose covers come from the
// sample service on loopback: frame times while it scrolls against a bare grid that
// paints the same pictures pre-decoded and pre-scaled; the cost of decoding a cover
// off the interface thread against a bare scaled QImageReader on the same bytes;
// resident memory after scrolling to card 500 and back, once the client is quiet;
// and the time from a subject's answer to its cards painted. Run it at the phone's
// pixel ratio:
//   QT_SCALE_FACTOR=2 build/release/bench/catalogue_bench
// Counters: mean_frame_ms, max_frame_ms, bare_mean_frame_ms, mean_ratio; loader_us,
// bare_us, decode_ratio; rss_first_mb, rss_after_mb, growth_mb, allowed_growth_mb;
// answer_to_paint_ms, budget_ms.

#include "common/widgets/book_card_grid.h"
#include "common/widgets/network_image_loader.h"
#include "common/widgets/open_container_wrapper.h"
#include "common/widgets/two_list.h"
#include "data/entities/class_page.h"
#include "data/entities/wire/json_reader.h"
#include "media.h"
#include "pages/home/load_list_helper.h"
#include "pages/home/plus_page.h"
#include "pages/home/vw_channel_builder.h"
#include "platform/memory_release.h"
#include "platform/scroll_view.h"
#include "sample_service.h"
#include "support/frame_timing.h"
#include "support/resident_memory.h"
#include "support/sample_roots.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFuture>
#include <QImageReader>
#include <QPainter>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The checked build that CI runs briefly scrolls a shorter channel; figures come from a release build.
#ifdef NDEBUG
constexpr int kCards = 500;
#else
constexpr int kCards = 60;
#endif
constexpr int kPageSize = 20;
constexpr double kFrameMs = 1000.0 / 60;
constexpr double kScreenWidth = 375;
constexpr double kStep = 40;  // pixels per frame

sample::SampleService& service() { return bench_support::sharedSampleService(); }

QString coverPath(int i) { return QStringLiteral("covers/%1.jpg").arg(5000 + i); }
QString coverUrl(int i) { return QString::fromStdString(service().root("static")) + coverPath(i); }
QByteArray coverBytes(int i) {
  const auto bytes = service().media().picture(coverPath(i).toStdString());
  return bytes ? QByteArray(bytes->data(), qsizetype(bytes->size())) : QByteArray();
}

// The sample service makes each picture on its first request. Made before a scroll,
// the frames hold the client's work, not the stand-in server's, which here shares
// the client's cores where a real one would not.
void makeSampleCovers(int cards) {
  for (int i = 0; i < cards; ++i) benchmark::DoNotOptimize(service().media().picture(coverPath(i).toStdString()));
}

// The answer of page `page` of the subject, as the service sends it.
std::string pageJson(qint64 page, int size) {
  nlohmann::json list = nlohmann::json::array();
  for (int k = 0; k < size; ++k) {
    const int i = int((page - 1) * size + k);
    list.push_back({{"bookId", std::to_string(5000 + i)},
                    {"cover", coverUrl(i).toStdString()},
                    {"title", "星港漫游 " + std::to_string(i + 1)},
                    {"updateTo", "第" + std::to_string(i % 90 + 1) + "章"},
                    {"bookStatus", "0"},
                    {"bookType", "1"}});
  }
  return nlohmann::json{{"title", "推荐"}, {"list", list}}.dump();
}

ClassPageResponse parsed(const std::string& bytes) {
  return ClassPageResponse::fromJson(wire::parse(bytes).value()).value();
}

QCoro::Task<ClassPageResponse> answerNow(qint64 page) { co_return parsed(pageJson(page, kPageSize)); }

std::unique_ptr<GeneralBuilder> channelOf(int cards) {
  VwChannelVO vo{
      .channelName = QStringLiteral("推荐"), .channelType = 1, .channelCode = QStringLiteral("bench"), .bannerType = 0};
  vo.subjects = {Subject{.callParam = QStringLiteral("{}"),
                         .callName = QStringLiteral("subjectPage"),
                         .maxLength = cards,
                         .pageSize = kPageSize,
                         .title = QStringLiteral("推荐")}};
  return std::make_unique<GeneralBuilder>(vo);
}

// A channel with every page of its subject loaded before any view shows it.
std::unique_ptr<GeneralBuilder> loadedChannel(int cards) {
  auto builder = channelOf(cards);
  builder->loadListHelper()->setPageLoader([](qint64 page, const ClassPageSubject&) { return answerNow(page); });
  QCoro::waitFor(builder->loadList());
  while (!builder->isLast()) QCoro::waitFor(builder->skipNext(RefreshType::append));
  return builder;
}

void settlePictures() {
  while (!NetworkImageLoader::instance().isIdle()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  QCoreApplication::processEvents();
}

// Resident memory is read as a user would see it once the client is quiet: after
// the freed memory of the last burst went back to the system.
void settleMemory() {
  settlePictures();
  auto& freed = platform::FreedMemoryReturn::instance();
  while (freed.isPending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// The channel's tile: columns of at least the reference width, 10 apart, 10 from the sides.
struct Tiles {
  int columns = 2;
  double width = 0, height = 0;
  static Tiles forScreen(double screen) {
    Tiles t;
    t.columns = std::max(2, int(std::floor(screen / BookCardGrid::kReferenceTileWidth)));
    t.width = (screen - 20 - (t.columns - 1) * 10.0) / t.columns;
    t.height = t.width / 0.7;
    return t;
  }
  double coverHeight() const { return height * TwoList::kCoverParts / (TwoList::kCoverParts + TwoList::kTextParts); }
};

// The yardstick: the same tiles painted straight from pictures already decoded and
// scaled to their box, with their titles, nothing else.
class BareGrid : public bench_support::OffsetView {
 public:
  BareGrid(std::vector<QImage> covers, QStringList titles)
      : covers_(std::move(covers)), titles_(std::move(titles)), tiles_(Tiles::forScreen(kScreenWidth)) {}
  double extent() const {
    const int rows = int(std::ceil(double(titles_.size()) / tiles_.columns));
    return rows * (tiles_.height + 10) - height();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const int first = std::max(0, int(offset_ / (tiles_.height + 10)));
    const int last = int((offset_ + height()) / (tiles_.height + 10)) + 1;
    for (int row = first; row <= last; ++row) {
      for (int col = 0; col < tiles_.columns; ++col) {
        const int i = row * tiles_.columns + col;
        if (i >= titles_.size()) return;
        const QRectF tile(10 + col * (tiles_.width + 10), row * (tiles_.height + 10) - offset_, tiles_.width,
                          tiles_.height);
        const QRectF cover(tile.topLeft(), QSizeF(tile.width(), tiles_.coverHeight()));
        if (!covers_.empty() && !covers_[size_t(i) % covers_.size()].isNull()) {
          p.drawImage(cover, covers_[size_t(i) % covers_.size()]);
        } else {
          p.fillRect(cover, QColor(255, 255, 255, 128));
        }
        p.setPen(QColor(0x33, 0x33, 0x33));
        p.drawText(QRectF(tile.left() + 4, cover.bottom() + 2, tile.width() - 8, 16),
                   Qt::AlignLeft | Qt::TextSingleLine, titles_[i]);
      }
    }
  }

 private:
  std::vector<QImage> covers_;
  QStringList titles_;
  Tiles tiles_;
};

using bench_support::Frames;

// One frame: move, let the queued work run (covers arriving, tiles built), paint.
template <typename Move>
void frame(QWidget& view, Frames& frames, Move move) {
  bench_support::WorkProbe probe;
  probe.begin();
  probe.move(move);
  QCoreApplication::processEvents();
  view.repaint();
  frames.add(probe.end());
}

void scrollChannel(PlusPage& page, Frames& frames, bool back) {
  platform::ScrollView* scroll = page.scrollView();
  scroll->layoutNow();
  for (double at = scroll->pixels(); at < scroll->maxScrollExtent(); at += kStep) {
    frame(page, frames, [&] { scroll->jumpTo(at); });
    scroll->layoutNow();
  }
  if (!back) return;
  for (double at = scroll->maxScrollExtent(); at > 0; at -= kStep) frame(page, frames, [&] { scroll->jumpTo(at); });
}

std::unique_ptr<BareGrid> bareGridOf(int cards, qreal ratio) {
  const Tiles tiles = Tiles::forScreen(kScreenWidth);
  const QSize pixels = NetworkImageLoader::pixelsFor(QSizeF(tiles.width, tiles.coverHeight()), ratio);
  std::vector<QImage> covers;
  QStringList titles;
  for (int i = 0; i < cards; ++i) {
    QImage decoded = QImage::fromData(coverBytes(i));
    covers.push_back(decoded.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    titles << QStringLiteral("星港漫游 %1").arg(i + 1);
  }
  return std::make_unique<BareGrid>(std::move(covers), titles);
}

// The channel's page on a phone-sized screen, every cover to be fetched and decoded anew.
std::unique_ptr<PlusPage> shownPage(GeneralBuilder* builder) {
  NetworkImageLoader::instance().clear();
  auto page = std::make_unique<PlusPage>(builder);
  page->resize(int(kScreenWidth), 812);
  page->show();
  QCoreApplication::processEvents();
  page->repaint();
  return page;
}

void BM_ScrollGeneralChannelOf500Cards(benchmark::State& state) {
  auto builder = loadedChannel(kCards);
  makeSampleCovers(kCards);
  Frames channel, bare;
  for (auto _ : state) {
    std::unique_ptr<PlusPage> shown = shownPage(builder.get());
    PlusPage& page = *shown;
    scrollChannel(page, channel, false);
    settlePictures();

    std::unique_ptr<BareGrid> grid = bareGridOf(kCards, page.devicePixelRatioF());
    grid->resize(int(kScreenWidth), 812);
    grid->show();
    QCoreApplication::processEvents();
    for (double at = 0; at < grid->extent(); at += kStep) frame(*grid, bare, [&] { grid->setOffset(at); });
  }
  bench_support::reportAgainstBare(state, channel, bare);
}
BENCHMARK(BM_ScrollGeneralChannelOf500Cards)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A cover as large as a server may send: four times the sample's.
QByteArray largeCover() {
  QImage image(1200, 1600, QImage::Format_RGB32);
  QPainter p(&image);
  for (int y = 0; y < 1600; y += 40) p.fillRect(0, y, 1200, 40, QColor::fromHsv((y / 40 * 37) % 360, 160, 220));
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 85);
  return bytes;
}

void decodeBench(benchmark::State& state, const QByteArray& bytes) {
  const Tiles tiles = Tiles::forScreen(kScreenWidth);
  const QSize pixels = NetworkImageLoader::pixelsFor(QSizeF(tiles.width, tiles.coverHeight()), 2.0);
  const int rounds = int(state.range(0));
  double loaderNs = 0, bareNs = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i) {
      // As the loader does it: on a pool thread, the interface thread waiting for the answer.
      QFuture<std::optional<NetworkImageLoader::Decoded>> done =
          QtConcurrent::run(&NetworkImageLoader::decode, bytes, pixels);
      done.waitForFinished();
      benchmark::DoNotOptimize(done.result());
    }
    loaderNs += double(timer.nsecsElapsed());
    timer.restart();
    for (int i = 0; i < rounds; ++i) {
      QBuffer buffer;
      buffer.setData(bytes);
      buffer.open(QIODevice::ReadOnly);
      QImageReader reader(&buffer);
      reader.setScaledSize(NetworkImageLoader::decodedSize(reader.size(), pixels));
      QImage image = reader.read();
      benchmark::DoNotOptimize(image);
    }
    bareNs += double(timer.nsecsElapsed());
  }
  const double n = double(state.iterations()) * rounds;
  state.counters["loader_us"] = loaderNs / n / 1000;
  state.counters["bare_us"] = bareNs / n / 1000;
  state.counters["decode_ratio"] = bareNs > 0 ? loaderNs / bareNs : 0;
}

void BM_DecodeSampleCover(benchmark::State& state) { decodeBench(state, coverBytes(0)); }
BENCHMARK(BM_DecodeSampleCover)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_DecodeLargeCover(benchmark::State& state) { decodeBench(state, largeCover()); }
BENCHMARK(BM_DecodeLargeCover)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ResidentAfterCard500AndBack(benchmark::State& state) {
  auto builder = loadedChannel(kCards);
  for (auto _ : state) {
    std::unique_ptr<PlusPage> shown = shownPage(builder.get());
    PlusPage& page = *shown;
    settlePictures();
    page.repaint();
    settleMemory();
    const long first = bench_support::residentKb();
    Frames frames;
    scrollChannel(page, frames, true);
    settlePictures();
    page.repaint();
    settleMemory();
    const long after = bench_support::residentKb();
    const double limitMb = NetworkImageLoader::kCacheBytes / 1048576.0;
    state.counters["rss_first_mb"] = first / 1024.0;
    state.counters["rss_after_mb"] = after / 1024.0;
    state.counters["growth_mb"] = (after - first) / 1024.0;
    state.counters["allowed_growth_mb"] = limitMb + 20;
    state.counters["picture_cache_mb"] = NetworkImageLoader::instance().cachedBytes() / 1048576.0;
  }
}
BENCHMARK(BM_ResidentAfterCard500AndBack)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A subject's page that arrives when the promise is kept.
QCoro::Task<ClassPageResponse> answerWhenKept(QFuture<void> kept, const std::string* bytes, QElapsedTimer* since) {
  co_await kept;
  since->start();  // the answer is in: from here to its cards painted
  co_return parsed(*bytes);
}

void BM_SubjectAnswerToCardsPainted(benchmark::State& state) {
  const std::string bytes = pageJson(1, kPageSize);
  double answerToPaint = 0, bareParse = 0, barePaint = 0;
  for (auto _ : state) {
    NetworkImageLoader::instance().clear();
    QPromise<void> promise;
    promise.start();
    QElapsedTimer since;
    auto builder = channelOf(kPageSize);
    builder->loadListHelper()->setPageLoader(
        [&](qint64, const ClassPageSubject&) { return answerWhenKept(promise.future(), &bytes, &since); });
    PlusPage page(builder.get());
    page.resize(int(kScreenWidth), 812);
    page.show();
    QCoreApplication::processEvents();
    page.repaint();
    promise.finish();
    // The grid builds the tiles on and near the screen in one go.
    while (page.findChildren<OpenContainerWrapper*>().isEmpty())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    page.repaint();
    answerToPaint += since.nsecsElapsed() / 1e6;
    settlePictures();

    QElapsedTimer bare;
    bare.start();
    benchmark::DoNotOptimize(nlohmann::json::parse(bytes));
    bareParse += bare.nsecsElapsed() / 1e6;
    QStringList titles;
    for (int i = 0; i < kPageSize; ++i) titles << QStringLiteral("星港漫游 %1").arg(i + 1);
    BareGrid grid({}, titles);
    grid.resize(int(kScreenWidth), 812);
    grid.show();
    QCoreApplication::processEvents();
    bare.restart();
    grid.repaint();
    barePaint += bare.nsecsElapsed() / 1e6;
  }
  const double n = double(state.iterations());
  state.counters["answer_to_paint_ms"] = answerToPaint / n;
  state.counters["bare_parse_ms"] = bareParse / n;
  state.counters["bare_paint_ms"] = barePaint / n;
  state.counters["budget_ms"] = (bareParse + barePaint) / n + kFrameMs;
}
BENCHMARK(BM_SubjectAnswerToCardsPainted)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
