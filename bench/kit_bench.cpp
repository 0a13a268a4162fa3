// Frame work of the shared kit's animations on the design page (375 x 812) at device
// pixel ratio 2: 60 frames of a chapter-list sheet opening over a page, and 60 frames
// of a pager flung on to its next page. Each frame moves the animation value and paints
// the whole view. Goal: every frame under 8 ms. The page under the sheet has been on
// screen before the sheet opens, so its first paint (the glyph cache of its font) is
// done before timing; BM_PageUnderneath is that page alone, the share that is not the kit's.

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "common/extension/cacheable_page_view.h"
#include "common/extension/sliding_sheet.h"
#include "platform/animation_controller.h"
#include "platform/easing.h"
#include "platform/scroll_view.h"
#include "platform/simulation.h"
#include "platform/scroll_controller.h"

namespace {

constexpr int W = 375;
constexpr int H = 812;
constexpr qreal kDpr = 2;
constexpr int kFrames = 60;

// A page of text, as the readers and the details page show under a sheet.
class TextPage : public QWidget {
 public:
  TextPage(int index, QWidget* parent) : QWidget(parent), index_(index) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xFFF5EBD7));
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QString line = QStringLiteral("第%1页 天色渐渐暗了下来，远处传来几声犬吠。").arg(index_ + 1);
    for (int row = 0; row < 26; ++row) painter.drawText(QPointF(10, 40 + row * 29), line);
  }

 private:
  int index_;
};

struct Frames {
  std::vector<double> ms;
  void report(benchmark::State& state) const {
    if (ms.empty()) return;
    double sum = 0;
    for (double m : ms) sum += m;
    state.counters["frame_mean_ms"] = sum / static_cast<double>(ms.size());
    state.counters["frame_max_ms"] = *std::max_element(ms.begin(), ms.end());
    state.counters["frames"] = static_cast<double>(ms.size());
  }
};

QImage frameImage() {
  QImage image(QSize(W, H) * kDpr, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(kDpr);
  return image;
}

void BM_SheetOpening(benchmark::State& state) {
  QWidget page;
  page.resize(W, H);
  new TextPage(0, &page);
  page.findChild<TextPage*>()->resize(W, H);
  SlidingSheetController controller;
  SlidingSheet sheet(
      &controller,
      [](platform::ScrollController* sc, QWidget* parent) {
        auto* list = new platform::ScrollView(parent);
        std::vector<std::unique_ptr<platform::Sliver>> s;
        s.push_back(std::make_unique<platform::ListSliver>(
            300, [](int i, QWidget* p) { return new QLabel(QStringLiteral("第%1章 远行").arg(i + 1), p); }, 48.0));
        list->setSlivers(std::move(s));
        sc->attach(list);
        return list;
      },
      0.7 * H, &page);
  page.show();
  QImage image = frameImage();
  page.render(&image);
  Frames frames;
  for (auto _ : state) {
    sheet.animation()->setValue(0);
    for (int n = 0; n < kFrames; ++n) {
      QElapsedTimer timer;
      timer.start();
      sheet.animation()->setValue(platform::ease(platform::Curve::easeOut, (n + 1) / double(kFrames)));
      page.render(&image);
      frames.ms.push_back(timer.nsecsElapsed() / 1e6);
    }
  }
  frames.report(state);
}
BENCHMARK(BM_SheetOpening)->Unit(benchmark::kMillisecond);

void BM_PageUnderneath(benchmark::State& state) {
  TextPage page(0, nullptr);
  page.resize(W, H);
  page.show();
  QImage image = frameImage();
  page.render(&image);
  Frames frames;
  for (auto _ : state) {
    for (int n = 0; n < kFrames; ++n) {
      QElapsedTimer timer;
      timer.start();
      page.render(&image);
      frames.ms.push_back(timer.nsecsElapsed() / 1e6);
    }
  }
  frames.report(state);
}
BENCHMARK(BM_PageUnderneath)->Unit(benchmark::kMillisecond);

void BM_PagerFling(benchmark::State& state) {
  platform::PageController controller;
  std::unique_ptr<CacheablePageView> pager(CacheablePageView::builder(
      &controller, [](int i, QWidget* p) -> QWidget* { return new TextPage(i, p); }, 20));
  pager->resize(W, H);
  pager->show();
  QImage image = frameImage();
  pager->render(&image);
  Frames frames;
  for (auto _ : state) {
    // Released at 2000 px/s a page away from the next: the snapping spring carries it on.
    pager->jumpTo(0);
    const platform::SpringSimulation spring(platform::scrollSpring(), 0, W, 2000);
    for (int n = 0; n < kFrames; ++n) {
      QElapsedTimer timer;
      timer.start();
      pager->jumpTo(spring.x((n + 1) / 60.0));
      pager->render(&image);
      frames.ms.push_back(timer.nsecsElapsed() / 1e6);
    }
  }
  frames.report(state);
}
BENCHMARK(BM_PagerFling)->Unit(benchmark::kMillisecond);

}  // namespace
