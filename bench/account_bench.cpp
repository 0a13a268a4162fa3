// The settings page's cache size and the drawing board, each beside the bare work
// it must keep up with: `du -sb` of the same folder of 20,000 files, and a plain
// QPainter drawing the same polyline into an image of the window's size.

#include "pages/mine/canvas_with_gesture.h"
#include "platform/file_utils.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

namespace {

constexpr int kFiles = 20000;
constexpr int kPoints = 50000;

// A private temporary location holding the client's folder of 20,000 small files.
const QString& filledTempDirectory() {
  static QTemporaryDir root;
  static const QString path = [] {
    qputenv("TMPDIR", root.path().toUtf8());
    const QString dir = FileUtils::tempDirectory();
    for (int i = 0; i < kFiles; ++i) {
      const QString sub = dir + QStringLiteral("/images/%1").arg(i % 100);
      if (i < 100) QDir().mkpath(sub);
      QFile file(sub + QStringLiteral("/%1.bin").arg(i));
      file.open(QIODevice::WriteOnly);
      file.write(QByteArray(100 + i % 400, 'x'));
    }
    return dir;
  }();
  return path;
}

void BM_CacheSizeOfTwentyThousandFiles(benchmark::State& state) {
  filledTempDirectory();
  for (auto _ : state) benchmark::DoNotOptimize(FileUtils::total());
}
BENCHMARK(BM_CacheSizeOfTwentyThousandFiles)->Unit(benchmark::kMillisecond);

void BM_DuOfTheSameFolder(benchmark::State& state) {
  const QString dir = filledTempDirectory();
  for (auto _ : state) {
    QProcess du;
    du.start(QStringLiteral("du"), {QStringLiteral("-sb"), dir});
    du.waitForFinished(-1);
    benchmark::DoNotOptimize(du.readAllStandardOutput());
  }
}
BENCHMARK(BM_DuOfTheSameFolder)->Unit(benchmark::kMillisecond);

QPointF pointAt(int i) { return QPointF(20 + (i * 7) % 335, 60 + (i * 13) % 700); }

// One move on a board that already holds 50,000 points of one stroke: the new
// segment and the repaint of what it touched.
void BM_DrawingBoardMoveAtFiftyThousandPoints(benchmark::State& state) {
  DrawingBoard board;
  board.resize(375, 812);
  board.show();  // the board keeps its picture from its first resize on
  for (int i = 0; i < kPoints; ++i) board.addPoint(pointAt(i));
  QImage target(board.size(), QImage::Format_ARGB32_Premultiplied);
  int i = kPoints;
  for (auto _ : state) {
    const QPointF from = pointAt(i - 1), to = pointAt(i);
    board.addPoint(to);
    const QRect dirty = QRectF(from, to).normalized().adjusted(-10, -10, 10, 10).toAlignedRect();
    board.render(&target, dirty.topLeft(), QRegion(dirty));
    ++i;
  }
}
BENCHMARK(BM_DrawingBoardMoveAtFiftyThousandPoints)->Unit(benchmark::kMicrosecond);

void BM_BarePolylineOfFiftyThousandPoints(benchmark::State& state) {
  QPolygonF line;
  for (int i = 0; i < kPoints; ++i) line << pointAt(i);
  QImage image(375, 812, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::red, Drawers::kStrokeWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawPolyline(line);
  }
}
BENCHMARK(BM_BarePolylineOfFiftyThousandPoints)->Unit(benchmark::kMicrosecond);

}  // namespace
