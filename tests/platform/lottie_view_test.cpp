/*
 * Plays the bundled animations and checks the frames, the timing and the failure path of the view.
 * Frames are either rendered directly by number or chosen from the virtual clock, which the tests
 * move by hand instead of waiting. Load errors surface as logged warnings, so a WarningCatcher is
 * in place before a view is built wherever the warnings are counted.
 */
#include "platform/lottie_view.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "support/async.h"
#include "support/warning_catcher.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using platform::Clock;
using platform::LottieView;
using testing_support::spinUntil;

QString asset(const char* name) { return QStringLiteral(":/assets/lottie/") + QString::fromUtf8(name); }

// Counts the pixels that aren't fully transparent. Each line is read as QRgb, so the image must
// have a 32-bit format with alpha.
int paintedPixels(const QImage& image) {
  int painted = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) painted += qAlpha(line[x]) > 0;
  }
  return painted;
}

TEST(LottieView, OurThreeFacesLoadAndDrawDifferentFramesAtThePixelRatio) {
  testing_support::WarningCatcher warnings;
  for (const char* name : {"page_loading_anim.json", "new_work_error.json", "refresh_empty_page.json"}) {
    SCOPED_TRACE(name);
    LottieView view(asset(name), true);
    ASSERT_TRUE(view.isLoaded());
    EXPECT_GT(view.frameCount(), 1);
    EXPECT_EQ(view.frameRate(), 60.0);
    const QImage first = view.renderFrame(0, {150, 150}, 1.0);
    const QImage later = view.renderFrame(view.frameCount() / 2, {150, 150}, 1.0);
    EXPECT_EQ(first.size(), QSize(150, 150));
    // The threshold is 450 pixels, a fiftieth of the 22500 in the image.
    EXPECT_GT(paintedPixels(later), 150 * 150 / 50) << "the face must draw something";
    EXPECT_NE(first, later) << "the face must move";
    const QImage sharp = view.renderFrame(view.frameCount() / 2, {150, 150}, 2.0);
    EXPECT_EQ(sharp.size(), QSize(300, 300)) << "drawn at the screen's pixel ratio, not scaled up";
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    // Twice the ratio doubles both sides, hence four times the pixels. The tolerance of half the
    // smaller count is an eighth of the expected value.
    EXPECT_NEAR(paintedPixels(sharp), 4 * paintedPixels(later),
                paintedPixels(later) / 2);  // edges aside, 4x the pixels
  }
  EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.text().toStdString();
}

TEST(LottieView, FramesFollowTheClockLoopingOrStoppingOnTheLast) {
  struct Case {
    bool loop;
    qint64 afterMs;
    int frame;  // -1: the last one
  };
  // Frame = ms * 60 / 1000. Looping wraps at 72, so 1300 ms gives 78 - 72 = 6; playing once, the
  // same 78 is held at the last frame, 71.
  const Case cases[] = {{true, 0, 0},     {true, 500, 30},   {true, 1000, 60},  {true, 1300, 6},
                        {false, 500, 30}, {false, 1300, -1}, {false, 60000, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.loop ? "looped " : "once ") << c.afterMs << " ms");
    // Drops the jump and the scale of the case before, so each case starts from real time.
    Clock::reset();
    Clock::setScale(1e-6);  // virtual time stands still but for the jump
    // Built before the jump, because the frame is counted from the view's own start.
    LottieView view(asset("page_loading_anim.json"), c.loop);  // 72 frames at 60 fps
    ASSERT_EQ(view.frameCount(), 72);
    Clock::advance(c.afterMs);
    EXPECT_EQ(view.currentFrame(), c.frame < 0 ? view.frameCount() - 1 : c.frame);
    EXPECT_EQ(view.isFinished(), !c.loop && c.frame < 0);
  }
}

TEST(LottieView, AShownViewRepaintsOnClockFramesAndAOnceViewEndsOnce) {
  QWidget window;
  window.resize(200, 200);
  auto* view = new LottieView(asset("refresh_empty_page.json"), false, &window);
  view->setGeometry(0, 0, 200, 200);
  QSignalSpy finished(view, &LottieView::finished);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Starts again once the window is exposed, so the time spent waiting for it doesn't count as
  // playing time.
  view->restart();
  const QImage start = window.grab().toImage();
  Clock::advance(600);
  // 600 ms at 60 fps is frame 36; it may be later, since the clock can run on between the calls.
  EXPECT_GE(view->currentFrame(), 36);
  EXPECT_NE(window.grab().toImage(), start);
  Clock::advance(2000);
  ASSERT_TRUE(spinUntil([&] { return finished.count() == 1; })) << "the next frame finds it at its end";
  // Another round of events gives a wrongly repeated signal the chance to arrive before the count
  // is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(finished.count(), 1);
  EXPECT_EQ(view->currentFrame(), view->frameCount() - 1);
  const QImage last = window.grab().toImage();
  EXPECT_GT(paintedPixels(last), 0);
  view->restart();
  EXPECT_EQ(view->currentFrame(), 0);
  Clock::advance(2000);
  ASSERT_TRUE(spinUntil([&] { return finished.count() == 2; })) << "a restart plays it again";
}

TEST(LottieView, AMissingOrBrokenFileLeavesAnEmptyViewAndSaysWhy) {
  testing_support::WarningCatcher warnings;
  LottieView missing(asset("no_such_face.json"), true);
  EXPECT_FALSE(missing.isLoaded());
  EXPECT_EQ(missing.frameCount(), 0);
  EXPECT_TRUE(missing.renderFrame(0, {100, 100}, 1.0).isNull());
  EXPECT_EQ(missing.currentFrame(), 0);
  ASSERT_EQ(warnings.warnings().size(), 1);
  EXPECT_TRUE(warnings.warnings()[0].contains(QStringLiteral("no_such_face.json")));
  missing.resize(100, 100);
  missing.grab();  // paints nothing, without complaint
  EXPECT_EQ(warnings.warnings().size(), 1);

  QTemporaryDir dir;
  // One text is JSON cut off in the middle, the other isn't JSON at all; both must fail to load.
  for (const QByteArray& text : {QByteArray("{\"v\":\"5.7.0\",\"layers\":["), QByteArray("not json at all")}) {
    QFile broken(dir.filePath(QStringLiteral("broken.json")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write(text);
    broken.close();
    LottieView view(broken.fileName(), true);
    EXPECT_FALSE(view.isLoaded()) << text.constData();
  }
  // One warning from the missing file and one from each of the two broken ones.
  EXPECT_EQ(warnings.warnings().size(), 3);
}

}  // namespace
