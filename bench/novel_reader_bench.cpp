// The novel reader on its main road: opening a 100,000-unit chapter served on
// loopback up to its first painted page (scroll and cover modes) against a bare
// GET of the same bytes plus a bare QTextLayout layout of the same text, width
// and font; a font change against the bare layout; the longest frame while
// reading on across a chapter end; and the resident memory that each appended
// chapter adds.

#include "common/services/config_service.h"
#include "common/services/details_service.h"
#include "common/services/storage_service.h"
#include "common/services/user_service.h"
#include "common/utils/list/body_entitys.h"
#include "common/utils/net/domain_failover_manager.h"
#include "common/utils/turn/base/turn_controller.h"
#include "common/utils/turn/setting/setting_notifier_widget.h"
#include "common/utils/turn/text/data2_paragraphs.h"
#include "common/utils/turn/text/qt_text_painter.h"
#include "data/service/database/local_database.h"
#include "pages/global/page_hosts.h"
#include "pages/text/body_decoration.h"
#include "pages/text/read_book_controller.h"
#include "pages/text/read_book_page.h"
#include "pages/text/side_view.h"
#include "pages/text/text_direction.h"
#include "pages/text/text_to_builder.h"
#include "platform/clock.h"
#include "platform/scroll_controller.h"
#include "platform/scroll_view.h"
#include "platform/services.h"
#include "sample_service.h"
#include "support/frame_timing.h"
#include "support/resident_memory.h"
#include "support/sample_roots.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTextLayout>

#include <QCoro/QCoroNetworkReply>

#include <unistd.h>
#include <algorithm>
#include <ctime>
#include <vector>

namespace {

constexpr int kLength = 100000;
constexpr int kChapters = 12;
const char kTextPath[] = "/bench/chapter.txt";
const QSize kScreen(375, 812);

// A fixed Chinese chapter of paragraphs of 40 to 300 characters.
QString chapterText() {
  static const char16_t pool[] =
      u"的一是了我不人在他有这个上们来到时大地为子中你说生国年着就那和要她出也得里后自以会家可下而过天去能对小多"
      u"然于心学么之都好看起发当没成只如事把还用第样道想作种开美总从无情己面最女但现前些所同日手又行意动方";
  constexpr int poolSize = int(sizeof(pool) / sizeof(pool[0])) - 1;
  quint32 seed = 20241215;
  const auto next = [&seed](int bound) {
    seed = seed * 1664525u + 1013904223u;
    return int((seed >> 8) % quint32(bound));
  };
  QString t;
  while (t.size() < kLength) {
    const int n = 40 + next(261);
    t += u"\u3000\u3000";
    for (int i = 2; i < n - 1; ++i) t += next(14) == 0 ? QChar(u'，') : QChar(pool[next(poolSize)]);
    t += u"。\n";
  }
  t.truncate(kLength);
  return t;
}

struct Reader {
  QTemporaryDir home;
  sample::SampleService service;
  DomainFailoverManager* manager = nullptr;
  QString text = chapterText();
  QString url;
  BookDetailResponse book;

  Reader() {
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    service.setAnswer(kTextPath, {200, "text/plain; charset=utf-8", text.toStdString()});
    if (!service.start()) std::abort();
    url = QString::fromStdString(service.apiRoots().front()) + QString(kTextPath).mid(1);
    const std::string files =
        R"([{"url":")" + url.toStdString() + R"(","sort":1,"height":0,"width":0,"fileName":"c.txt","mediaType":1}])";
    service.setAnswer("/portal/obtainingResources",
                      {200, "application/json; charset=utf-8", sample::SampleService::envelope(200, "success", files)});
    service.setAnswer(
        "/portal/countSectionComments",
        {200, "application/json; charset=utf-8", sample::SampleService::envelope(200, "success", R"({"counts":[]})")});
    manager = new DomainFailoverManager(bench_support::launchOptionsFor(service));
    QCoro::waitFor(manager->init(nullptr));
    QCoro::waitFor(StorageService::init());
    QCoro::waitFor(LocalDatabase::init(home.filePath(QStringLiteral("my_database.db"))));
    QCoro::waitFor(platform::Services::putAsync(ConfigService::create()));
    platform::Services::put(std::make_unique<UserService>());
    platform::Services::put(std::make_unique<DetailsService>());
    book.bookId = QStringLiteral("9001");
    book.title = QStringLiteral("长篇");
    book.bookType = QStringLiteral("2");
    for (int i = 0; i < kChapters; ++i) {
      book.chapterInfos << ChapterInfo{.bookId = book.bookId,
                                       .chapterId = QStringLiteral("9001%1").arg(i, 2, 10, QChar(u'0')),
                                       .chapterName = QStringLiteral("第%1章").arg(i + 1),
                                       .lockIconStatus = ChapterLock::none};
    }
  }

  void settings(int way, double fontSize = 20) {
    const QString json = SettingStorage{SettingStorage::kDefaultColor, fontSize, way}.toJson();
    QCoro::waitFor(StorageService::to().setString(QStringLiteral("turn_storage"), json));
  }
};

Reader& reader() {
  static Reader* r = new Reader;
  return *r;
}

bool firstPageShown(ReadBookPage* page) {
  return !page->controller()->cache.isEmpty() && page->body()->manager()->toBuilder() &&
         !page->body()->manager()->toBuilder()->body.isEmpty();
}

// The reader opened at the book's first chapter, once its first page is there.
ReadBookPage* openFirstChapter(QWidget& window) {
  Reader& r = reader();
  auto* page = new ReadBookPage({{QStringLiteral("book"), QVariant::fromValue(r.book)},
                                 {QStringLiteral("chapterId"), r.book.chapterInfos[0].chapterId.value()}},
                                kScreen, makePageHost(), &window);
  page->show();
  // Sleeps between events: a spinning interface thread would take a worker's core.
  while (!firstPageShown(page)) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  return page;
}

double cpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

QCoro::Task<QByteArray> bareGet(QNetworkAccessManager& manager, QUrl url) {
  QNetworkReply* reply = manager.get(QNetworkRequest(url));
  co_await reply;
  const QByteArray body = reply->readAll();
  reply->deleteLater();
  co_return body;
}

// Breaks the text into lines at the reader's width and font, paragraph by paragraph.
int bareLayout(const QString& text, double fontSize) {
  TextStyle style = BodyDecoration::baseStyle();
  style.fontSize = fontSize;
  const QFont font = style.toFont();
  const double width = kScreen.width() - 2 * BodyDecoration::kPadding;
  int lines = 0;
  for (const QStringView paragraph : QStringView(text).split(u'\n')) {
    QTextLayout layout(paragraph.toString(), font);
    layout.setTextOption(QtTextPainter::textOption());
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      ++lines;
    }
    layout.endLayout();
  }
  return lines;
}

// The bare GET and layout of the chapter, in milliseconds.
double bareGetAndLayoutMs(QNetworkAccessManager& manager) {
  Reader& r = reader();
  QElapsedTimer t;
  t.start();
  const QByteArray body = QCoro::waitFor(bareGet(manager, QUrl(r.url)));
  benchmark::DoNotOptimize(bareLayout(QString::fromUtf8(body), 20));
  return double(t.nsecsElapsed()) / 1e6;
}

void BM_BareGetAndLayout(benchmark::State& state) {
  QNetworkAccessManager manager;
  for (auto _ : state) benchmark::DoNotOptimize(bareGetAndLayoutMs(manager));
}
BENCHMARK(BM_BareGetAndLayout)->Unit(benchmark::kMillisecond);

// 0 scroll, 1 cover.
void BM_OpenToFirstPage(benchmark::State& state) {
  Reader& r = reader();
  r.settings(state.range(0) == 0 ? SettingStorage::kVertical : SettingStorage::kCover);
  QWidget window;
  window.resize(kScreen);
  window.show();
  QNetworkAccessManager manager;
  // The first page is painted into a frame picture made once, as a window paints
  // into its backing store: a fresh picture each time would time memory pages too.
  const qreal ratio = window.devicePixelRatioF();
  QImage frame(kScreen * ratio, QImage::Format_ARGB32_Premultiplied);
  frame.setDevicePixelRatio(ratio);
  frame.fill(Qt::white);
  double opens = 0;
  double bareBeside = 0;
  int n = 0;
  for (auto _ : state) {
    QElapsedTimer open;
    open.start();
    ReadBookPage* page = openFirstChapter(window);
    page->render(&frame);  // the first page painted
    opens += double(open.nsecsElapsed()) / 1e6;
    state.PauseTiming();
    delete page;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The yardstick beside each open, so that both meet the same load of the machine.
    bareBeside += bareGetAndLayoutMs(manager);
    ++n;
    state.ResumeTiming();
  }
  state.counters["open_ms"] = n ? opens / n : 0;
  state.counters["bare_beside_ms"] = n ? bareBeside / n : 0;
  state.counters["vs_bare"] = bareBeside > 0 ? opens / bareBeside : 0;
}
BENCHMARK(BM_OpenToFirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 0 scroll, 1 cover: a font change lays the chapter out again.
void BM_FontChange(benchmark::State& state) {
  Reader& r = reader();
  r.settings(state.range(0) == 0 ? SettingStorage::kVertical : SettingStorage::kCover);
  QWidget window;
  window.resize(kScreen);
  window.show();
  ReadBookPage* page = openFirstChapter(window);
  double size = 19;
  double cpu = 0;
  double mainCpu = 0;
  double bareBeside = 0;
  double wall = 0;
  double bareWallBeside = 0;
  int changes = 0;
  for (auto _ : state) {
    QElapsedTimer change;
    change.start();
    const double cpuBefore = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    const double mainBefore = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    page->settings()->update(std::nullopt, size, std::nullopt);
    // Laid out again off the interface thread: done once the entries are back.
    // The wait sleeps: a spinning interface thread would take the worker's core.
    TextToBuilder* converter = page->body()->manager()->toBuilder();
    QEventLoop loop;
    QObject::connect(converter, &TextToBuilder::converted, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    if (!converter->idle()) loop.exec();
    while (!converter->idle() || converter->body.isEmpty()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    wall += double(change.nsecsElapsed()) / 1e6;
    cpu += cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore;
    mainCpu += cpuMs(CLOCK_THREAD_CPUTIME_ID) - mainBefore;
    ++changes;
    // The bare layout of the same size beside each change, so that both meet
    // the same load of the machine.
    state.PauseTiming();
    QElapsedTimer bareWall;
    bareWall.start();
    const double bareBefore = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    benchmark::DoNotOptimize(bareLayout(r.text, size));
    bareBeside += cpuMs(CLOCK_THREAD_CPUTIME_ID) - bareBefore;
    bareWallBeside += double(bareWall.nsecsElapsed()) / 1e6;
    state.ResumeTiming();
    size = size == 19 ? 18 : 19;
  }
  state.counters["change_ms"] = changes ? wall / changes : 0;
  state.counters["bare_beside_ms"] = changes ? bareWallBeside / changes : 0;
  state.counters["vs_bare"] = bareWallBeside > 0 ? wall / bareWallBeside : 0;
  state.counters["bare_beside_cpu_ms"] = changes ? bareBeside / changes : 0;
  state.counters["cpu_vs_bare"] = bareBeside > 0 ? cpu / bareBeside : 0;
  // On a loaded machine the worker waits for a core: the processor time of
  // all threads shows the work itself, against the bare layout's.
  state.counters["cpu_ms"] = changes ? cpu / changes : 0;
  // Of it, the interface thread's share: what a font change costs a frame.
  state.counters["main_thread_cpu_ms"] = changes ? mainCpu / changes : 0;
  // The bare layout as the mean of a few runs: one alone swings with the load.
  constexpr int kBareRuns = 5;
  QElapsedTimer bare;
  bare.start();
  const double bareCpu = cpuMs(CLOCK_THREAD_CPUTIME_ID);
  for (int i = 0; i < kBareRuns; ++i) benchmark::DoNotOptimize(bareLayout(r.text, 19));
  state.counters["bare_cpu_ms"] = (cpuMs(CLOCK_THREAD_CPUTIME_ID) - bareCpu) / kBareRuns;
  state.counters["bare_layout_ms"] = double(bare.nsecsElapsed()) / 1e6 / kBareRuns;
  // The layout and page records alone, on this thread: the rest of a font
  // change is the hop, the entries and the repaint.
  const BodyDecoration& d = page->body()->bodyDecoration();
  TextCacheItem item(0, QString(), QString(), QString(), ChapterLock::none);
  item.data = r.text;
  QElapsedTimer records;
  records.start();
  if (state.range(0) == 0) {
    benchmark::DoNotOptimize(
        Data2Paragraphs::getOneParagraphsSplittedText(item, d.pageSize(), d.style, d.strutStyle, 0, d.lineHeight));
  } else {
    benchmark::DoNotOptimize(Data2Paragraphs::getSplittedText(item, d.pageSize(), d.style, d.strutStyle));
  }
  state.counters["layout_and_records_ms"] = double(records.nsecsElapsed()) / 1e6;
  delete page;
}
BENCHMARK(BM_FontChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 0 scroll, 1 cover: reading on across the end of the first chapter while the
// next one arrives and is laid out. Each frame moves the view on (8 px of
// scroll, or one page every 12 frames), runs the events that are due and
// paints the page once at device pixel ratio 2 (the window's own paint when
// the events brought one, else a paint of the page into a frame picture); the
// clock moves 16 ms a frame.
// A frame's interval is the display's 16.7 ms unless its work takes longer.
void BM_ReadingOnFrames(benchmark::State& state) {
  Reader& r = reader();
  const bool scroll = state.range(0) == 0;
  r.settings(scroll ? SettingStorage::kVertical : SettingStorage::kCover);
  QWidget window;
  window.resize(kScreen);
  window.show();
  for (auto _ : state) {
    state.PauseTiming();
    ReadBookPage* page = openFirstChapter(window);
    ReadBookController* c = page->controller();
    TextDirectionManager* manager = page->body()->manager();
    // Written once before the frames, as a window's backing store is by its
    // earlier paints: its first use must not time fresh memory pages.
    QImage frame(kScreen * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    frame.fill(Qt::white);
    platform::ScrollController* scroller = scroll ? manager->vertical()->scrollController() : nullptr;
    TurnController* turner = scroll ? nullptr : manager->paged()->turnController();
    if (scroller) {
      scroller->jumpTo(std::max(0.0, scroller->position()->maxScrollExtent() - 3 * kScreen.height()));
    } else {
      turner->jumpTo(std::max(0, c->cache.itemAt(0)->count - 3));
    }
    QCoreApplication::processEvents();
    bench_support::PaintCount paints(&window);
    state.ResumeTiming();
    const auto arrived = [&] {
      return c->cache.size() >= 2 && !c->cache.itemAt(1)->pages.empty() && manager->toBuilder()->idle();
    };
    double longest = 0;
    double longestCpu = 0;  // the frame's own work, without the waits of a loaded machine
    // Without the first frame, whose picture is painted into fresh memory.
    double longestAfterFirst = 0;
    std::vector<double> times;  // every frame's, for its spread
    int frames = 0;
    int after = -1;
    // Frames go on until the next chapter has been laid out and read into;
    // the cover's frames are quick, so the bound is the loopback's real time.
    QElapsedTimer running;
    running.start();
    for (; running.elapsed() < 30'000 && after < 60; ++frames) {
      QElapsedTimer work;
      work.start();
      const double cpuBefore = cpuMs(CLOCK_THREAD_CPUTIME_ID);
      platform::Clock::advance(16);
      if (scroller) {
        scroller->jumpTo(scroller->offset() + 8);
      } else if (frames % 12 == 0 && turner->index() + 1 < turner->total()) {
        turner->jumpTo(turner->index() + 1);
      }
      const int paintsBefore = paints.count;
      QCoreApplication::processEvents();
      if (paints.count == paintsBefore) page->render(&frame);
      longest = std::max(longest, double(work.nsecsElapsed()) / 1e6);
      if (frames > 0) longestAfterFirst = std::max(longestAfterFirst, double(work.nsecsElapsed()) / 1e6);
      times.push_back(double(work.nsecsElapsed()) / 1e6);
      longestCpu = std::max(longestCpu, cpuMs(CLOCK_THREAD_CPUTIME_ID) - cpuBefore);
      if (after >= 0 || arrived()) ++after;
    }
    state.counters["longest_frame_ms"] = longest;
    state.counters["longest_frame_cpu_ms"] = longestCpu;
    state.counters["longest_after_first_ms"] = longestAfterFirst;
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
      state.counters["median_frame_ms"] = times[times.size() / 2];
      state.counters["p95_frame_ms"] = times[times.size() * 95 / 100];
    }
    state.counters["longest_interval_ms"] = std::max(1000.0 / 60, longest);
    state.counters["frames"] = frames;
    state.counters["next_chapter_laid"] = after >= 0 ? 1 : 0;
    state.PauseTiming();
    delete page;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReadingOnFrames)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// Resident memory added by each chapter the load tag appends (cover mode), and
// the longest conversion of an append on the interface thread.
void BM_AppendedChapterMemory(benchmark::State& state) {
  Reader& r = reader();
  r.settings(SettingStorage::kCover);
  QWidget window;
  window.resize(kScreen);
  window.show();
  for (auto _ : state) {
    ReadBookPage* page = openFirstChapter(window);
    ReadBookController* c = page->controller();
    const long before = bench_support::residentBytes();
    const int appended = kChapters - 2;
    for (int i = 0; i < appended; ++i) QCoro::waitFor(c->skipNext(RefreshType::append));
    state.counters["MB_per_chapter"] = double(bench_support::residentBytes() - before) / appended / (1024.0 * 1024.0);
    // What an append costs the interface thread: the chapter's layout.
    const BodyDecoration& d = page->body()->bodyDecoration();
    TextCacheItem item(0, QString(), QString(), QString(), ChapterLock::none);
    item.data = r.text;
    QElapsedTimer t;
    t.start();
    item.pages = Data2Paragraphs::getSplittedText(item, d.pageSize(), d.style, d.strutStyle);
    state.counters["append_layout_ms"] = double(t.nsecsElapsed()) / 1e6;
    delete page;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}
BENCHMARK(BM_AppendedChapterMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
