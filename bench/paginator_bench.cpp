// Laying a chapter out is the hottest path of reading: every chapter open,
// font change and window resize lays out a whole chapter. The paginator must
// cost little more than breaking the same text into lines with bare
// QTextLayout at the same width and font.
//
// Warm figures: the *Warm benchmarks. First-run figures: the *First ones, one
// per process, e.g. --benchmark_filter=BM_PaginatorFirst/20/0.

#include "common/utils/list/text_cache_item.h"
#include "common/utils/turn/text/data2_paragraphs.h"
#include "common/utils/turn/text/qt_text_painter.h"

#include <benchmark/benchmark.h>

#include <QTextLayout>

#include <ctime>

namespace {

constexpr double kWidth = 355;
constexpr double kHeight = 740;
constexpr int kLength = 100000;

// A fixed Chinese chapter: paragraphs of 40 to 300 characters, indented with
// two ideographic spaces, with commas and full stops. The generator is our own
// so that every platform builds the same text.
const QString& chapterText() {
  static const QString text = [] {
    static const char16_t pool[] =
        u"的一是了我不人在他有这个上们来到时大地为子中你说生国年着就那和要她出也得里后自以会家可下而过天去能对小多"
        u"然于心学么之都好看起发当没成只如事把还用第样道想作种开美总从无情己面最女但现前些所同日手又行意动方期它头经"
        u"长儿回位分爱老因很给名法间斯知世什两次使身者被高已亲其进此话常与活正感见明问力理尔点文几定本公特做外孩相西"
        u"果走将月十实向声车全信重三机工物气每并别真打太新比才便夫再书部水像眼等体却加电主界门利海受听表德少克代员许";
    constexpr int poolSize = int(sizeof(pool) / sizeof(pool[0])) - 1;
    quint32 seed = 20240601;
    const auto next = [&seed](int bound) {
      seed = seed * 1664525u + 1013904223u;
      return int((seed >> 8) % quint32(bound));
    };
    QString t;
    t.reserve(kLength + 400);
    while (t.size() < kLength) {
      const int n = 40 + next(261);
      t += u"\u3000\u3000";
      for (int i = 2; i < n - 1; ++i) t += next(14) == 0 ? QChar(u'，') : QChar(pool[next(poolSize)]);
      t += u'。';
      t += u'\n';
    }
    t.truncate(kLength);
    return t;
  }();
  return text;
}

TextStyle style(double fontSize) {
  return {.fontFamily = QStringLiteral("Noto Sans CJK SC"),
          .fontSize = fontSize,
          .fontWeight = 400,
          .letterSpacing = 1.5,
          .color = QColor(Qt::black)};
}

StrutStyle strut(double fontSize) {
  return {.fontSize = fontSize, .height = 1.0, .leading = 1.0, .forceStrutHeight = true};
}

TextCacheItem& chapter() {
  static TextCacheItem item(0, QStringLiteral("第一章"), QStringLiteral("1"), QStringLiteral("1"), ChapterLock::none);
  if (item.data.isEmpty()) {
    item.data = chapterText();
    item.signs = SectionMd5Utils::getSectionSig(item.data, item.bookId, item.chapterId);
  }
  return item;
}

// Pages (mode 0) or the scroll block (mode 1) at fontSize, into the cache item
// as the reader keeps them; the old pages are freed inside the timing, as
// every new layout frees them in the reader.
std::size_t paginate(double fontSize, int mode) {
  TextCacheItem& item = chapter();
  if (mode == 0) {
    item.pages = Data2Paragraphs::getSplittedText(item, {kWidth, kHeight}, style(fontSize), strut(fontSize));
  } else {
    const double lineHeight = Data2Paragraphs::getHeight({kWidth, kHeight}, strut(fontSize), style(fontSize));
    item.pages.clear();
    item.pages.push_back(Data2Paragraphs::getOneParagraphsSplittedText(item, {kWidth, kHeight}, style(fontSize),
                                                                       strut(fontSize), 0, lineHeight));
  }
  return item.pages.size();
}

// The same text broken into lines with nothing but QTextLayout: paragraph by
// paragraph, at the same width, font and options, reading each line's range.
std::size_t bareLayout(double fontSize) {
  const QString& text = chapterText();
  const QFont font = style(fontSize).toFont();
  const QTextOption option = QtTextPainter::textOption();
  std::size_t lines = 0;
  qsizetype begin = 0;
  for (;;) {
    qsizetype end = text.indexOf(u'\n', begin);
    const bool last = end < 0;
    if (last) end = text.size();
    QTextLayout layout(text.sliced(begin, end - begin), font);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(kWidth);
      benchmark::DoNotOptimize(line.textStart() + line.textLength());
      ++lines;
    }
    layout.endLayout();
    if (last) break;
    begin = end + 1;
  }
  return lines;
}

// args: font size, mode (0 pages, 1 scroll block)
void BM_PaginatorWarm(benchmark::State& state) {
  const double fontSize = double(state.range(0));
  const int mode = int(state.range(1));
  paginate(fontSize, mode);
  std::size_t pages = 0;
  for (auto _ : state) pages = paginate(fontSize, mode);
  state.counters["pages"] = double(pages);
}

void BM_BareLayoutWarm(benchmark::State& state) {
  const double fontSize = double(state.range(0));
  bareLayout(fontSize);
  std::size_t lines = 0;
  for (auto _ : state) lines = bareLayout(fontSize);
  state.counters["lines"] = double(lines);
}

// args: font size, mode, and the font size laid out untimed before (0: none),
// which makes it the first layout after a font-size change.
void BM_PaginatorFirst(benchmark::State& state) {
  chapter();  // the text and its signs come with the chapter's load, not its layout
  if (state.range(2) > 0) paginate(double(state.range(2)), 0);
  for (auto _ : state) paginate(double(state.range(0)), int(state.range(1)));
}

void BM_BareLayoutFirst(benchmark::State& state) {
  chapterText();
  if (state.range(1) > 0) bareLayout(double(state.range(1)));
  for (auto _ : state) bareLayout(double(state.range(0)));
}

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Both in every iteration, one after the other, so that the load of a shared
// machine falls on both alike; the ratio is of their thread CPU times.
void BM_PaginatorOverBare(benchmark::State& state) {
  const double fontSize = double(state.range(0));
  const int mode = int(state.range(1));
  paginate(fontSize, mode);
  bareLayout(fontSize);
  double paginator = 0;
  double bare = 0;
  for (auto _ : state) {
    const double t0 = threadCpuMs();
    paginate(fontSize, mode);
    const double t1 = threadCpuMs();
    bareLayout(fontSize);
    bare += threadCpuMs() - t1;
    paginator += t1 - t0;
  }
  const double n = double(state.iterations());
  state.counters["paginator_ms"] = paginator / n;
  state.counters["bare_ms"] = bare / n;
  state.counters["ratio"] = bare > 0 ? paginator / bare : 0;
}

}  // namespace

BENCHMARK(BM_PaginatorOverBare)->Args({20, 0})->Args({24, 0})->Args({20, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaginatorWarm)->Args({20, 0})->Args({24, 0})->Args({20, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLayoutWarm)->Arg(20)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaginatorFirst)
    ->Args({20, 0, 0})
    ->Args({24, 0, 20})
    ->Args({20, 1, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLayoutFirst)->Args({20, 0})->Args({24, 20})->Iterations(1)->Unit(benchmark::kMillisecond);
