/*
 * Plays an rlottie animation by deriving the frame from the clock time since startMs_, not by
 * counting ticks, so a late tick skips frames instead of slowing playback. A single-shot timer
 * wakes tick() at each frame boundary; that asks for a repaint and plans the next wake-up.
 * paintEvent() then works out the frame and draws it through renderFrame(), which keeps the last
 * picture. Hiding stops the timer but not the time, and showing plans a tick again.
 */
#include "platform/lottie_view.h"

#include "platform/clock.h"

#include <rlottie.h>

#include <QFile>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

std::unique_ptr<rlottie::Animation> load(const QString& resource) {
  QFile file(resource);
  if (!file.open(QIODevice::ReadOnly)) {
    qWarning("LottieView: no animation at %s", qPrintable(resource));
    return nullptr;
  }
  const QByteArray json = file.readAll();
  // The resource path keys rlottie's model cache, so a face shown many times is parsed once.
  auto animation = rlottie::Animation::loadFromData(json.toStdString(), resource.toStdString(), std::string(), true);
  // No frames counts as a failed load, so a non-null animation_ has at least one and the modulo
  // and clamp below have a valid range.
  if (!animation || animation->totalFrame() == 0) {
    qWarning("LottieView: %s is not a playable animation", qPrintable(resource));
    return nullptr;
  }
  return animation;
}

}  // namespace

LottieView::LottieView(const QString& resource, bool loop, QWidget* parent)
    : QWidget(parent), resource_(resource), loop_(loop), animation_(load(resource)) {
  // The part after the last slash, so ":/a/b.json" is named "b.json".
  setObjectName(resource.section(QLatin1Char('/'), -1));
  setAttribute(Qt::WA_TranslucentBackground);
  if (animation_) {
    size_t w = 0, h = 0;
    animation_->size(w, h);
    designSize_ = QSize(static_cast<int>(w), static_cast<int>(h));
  }
  frames_.setSingleShot(true);
  connect(&frames_, &QTimer::timeout, this, &LottieView::tick);
  startMs_ = Clock::monotonicMs();
}

LottieView::~LottieView() = default;

int LottieView::frameCount() const { return animation_ ? static_cast<int>(animation_->totalFrame()) : 0; }

double LottieView::frameRate() const { return animation_ ? animation_->frameRate() : 0.0; }

int LottieView::currentFrame() const {
  const int count = frameCount();
  if (count == 0) return 0;
  const double elapsed = static_cast<double>(Clock::monotonicMs() - startMs_) / 1000.0;
  const auto frame = static_cast<qint64>(std::floor(std::max(0.0, elapsed) * frameRate()));
  // With 60 frames at 30 per second, 2.5 s gives frame 75: looped that is 75 % 60 = 15, played
  // once it stays at 59.
  return loop_ ? static_cast<int>(frame % count) : static_cast<int>(std::min<qint64>(frame, count - 1));
}

bool LottieView::isFinished() const {
  if (loop_ || !animation_) return false;
  const double elapsed = static_cast<double>(Clock::monotonicMs() - startMs_) / 1000.0;
  // True as soon as the last frame is due, not after it has been shown for its time: 60 frames at
  // 30 per second finish at 59 / 30, about 1.97 s.
  return elapsed * frameRate() >= frameCount() - 1;
}

void LottieView::restart() {
  startMs_ = Clock::monotonicMs();
  // Lets finished() be emitted again for the new run.
  finishedSignalled_ = false;
  update();
  scheduleTick();
}

QImage LottieView::renderFrame(int frame, QSize logicalSize, qreal devicePixelRatio) const {
  if (!animation_ || logicalSize.isEmpty()) return {};
  // Rendered in device pixels: 100x100 at a ratio of 1.5 becomes 150x150.
  const QSize pixels = (QSizeF(logicalSize) * devicePixelRatio).toSize();
  if (cachedFrame_ == frame && cached_.size() == pixels && cached_.devicePixelRatio() == devicePixelRatio) {
    return cached_;
  }
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // rlottie draws straight into the image's own memory, whose premultiplied 32-bit format matches
  // the surface; the stride is passed in bytes.
  rlottie::Surface surface(reinterpret_cast<uint32_t*>(image.bits()), static_cast<size_t>(pixels.width()),
                           static_cast<size_t>(pixels.height()), static_cast<size_t>(image.bytesPerLine()));
  animation_->renderSync(static_cast<size_t>(std::clamp(frame, 0, frameCount() - 1)), surface, true);
  // Makes the painter draw the picture at its logical size again.
  image.setDevicePixelRatio(devicePixelRatio);
  cached_ = image;
  cachedFrame_ = frame;
  return image;
}

QSize LottieView::sizeHint() const { return designSize_.isValid() ? designSize_ : QSize(150, 150); }

void LottieView::paintEvent(QPaintEvent*) {
  if (!animation_) return;
  const QImage image = renderFrame(currentFrame(), size(), devicePixelRatioF());
  QPainter painter(this);
  painter.drawImage(QPointF(0, 0), image);
}

void LottieView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  scheduleTick();
}

void LottieView::hideEvent(QHideEvent* event) {
  // Nothing to draw while hidden; the time runs on, so the animation shows where it would be.
  frames_.stop();
  QWidget::hideEvent(event);
}

void LottieView::scheduleTick() {
  // A tick already planned is kept, so repeated calls do not push the next frame back.
  if (!animation_ || !isVisible() || frames_.isActive()) return;
  if (isFinished()) return;
  // The next frame's time, on the clock.
  const double rate = frameRate();
  const double elapsed = static_cast<double>(Clock::monotonicMs() - startMs_);
  // At 25 frames per second and 100 ms elapsed, floor(2.5) + 1 = 3, which is due at 120 ms: a wait
  // of 20 ms. Rounding the wait up keeps the tick from coming just before the frame changes.
  const double nextFrameMs = (std::floor(elapsed * rate / 1000.0) + 1.0) * 1000.0 / rate;
  frames_.start(Clock::timerMs(static_cast<qint64>(std::ceil(nextFrameMs - elapsed))));
}

void LottieView::tick() {
  // Repaints before the finish check, so the last frame is drawn as well.
  update();
  if (isFinished()) {
    if (!finishedSignalled_) {
      finishedSignalled_ = true;
      emit finished();
    }
    return;
  }
  scheduleTick();
}

}  // namespace platform
