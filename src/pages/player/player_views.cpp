/*
 * Small views that mirror playback and pass gestures back. The handler's playback state reaches
 * the button and the turning cover through listeners; the button turns it into an icon and an
 * action, and a tap runs the action stored last. The slider and the ring know no handler: their
 * owner pushes values in, and the slider reports a drag through a callback on release.
 */
#include "pages/player/player_views.h"

#include "common/utils/tools/detached.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/p_network_image.h"
#include "pages/player/player_style.h"
#include "platform/clock.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

// The order of the tests decides: pending hides the rest, and completed comes before playing, so a
// state with both set shows stop and seeks to 0 instead of offering pause.
PlaybackButtonFace PlaybackButtonFace::of(const PlaybackState& state) {
  if (state.isPending()) return {QStringLiteral("pending"), Action::none};
  if (state.processingState == platform::AudioProcessingState::completed)
    return {QStringLiteral("stop"), Action::seekToStart};
  if (state.playing) return {QStringLiteral("pause"), Action::pause};
  return {QStringLiteral("play_arrow"), Action::play};
}

PlaybackIconButton::PlaybackIconButton(BaseAudioHandler* handler, QColor color, int size, QWidget* parent)
    : QToolButton(parent), handler_(handler), color_(color), size_(size) {
  setAutoRaise(true);
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(size + 8, size + 8);
  setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
  connect(this, &QToolButton::clicked, this, [this] {
    if (!handler_) return;
    switch (face_.action) {
      case PlaybackButtonFace::Action::none:
        return;
      case PlaybackButtonFace::Action::seekToStart:
        detached(handler_->seek(0), QStringLiteral("back to the start"));
        return;
      case PlaybackButtonFace::Action::pause:
        detached(handler_->pause(), QStringLiteral("pause"));
        return;
      case PlaybackButtonFace::Action::play:
        detached(handler_->play(), QStringLiteral("play"));
        return;
    }
  });
  if (handler) {
    handler->playbackState().listen(this, [this](const PlaybackState& state) { apply(state); });
  } else {
    apply(PlaybackState{});
  }
}

void PlaybackIconButton::apply(const PlaybackState& state) {
  face_ = PlaybackButtonFace::of(state);
  setIcon(MaterialIcon::icon(face_.icon, color_, size_));
  setIconSize(QSize(size_, size_));
  setAccessibleName(face_.icon);
}

QWidget* buildPlaybackIconButton(BaseAudioHandler* handler, QColor color, int size, QWidget* parent) {
  return new PlaybackIconButton(handler, color, size, parent);
}

// Compares with the last value given, not the one shown, so repeating an old position doesn't pull
// the thumb out of a drag. With given 10 and a drag to 40, rebuild(10) returns false and 40 stays;
// rebuild(11) sets both to 11.
bool MySliderValue::rebuild(double value) {
  if (value == given) return false;
  given = value;
  sliderValue = value;
  return true;
}

MySlider::MySlider(double value, double max, QColor activeColor, std::function<void(double)> onChangeEnd,
                   QWidget* parent)
    : QSlider(Qt::Horizontal, parent), onChangeEnd_(std::move(onChangeEnd)) {
  state_.given = value;
  state_.sliderValue = value;
  setRange(0, static_cast<int>(max));
  setValue(static_cast<int>(value));
  setStyleSheet(QStringLiteral("QSlider::groove:horizontal { height: 4px; background: #DDDDDD; border-radius: 2px; }"
                               "QSlider::sub-page:horizontal { background: %1; border-radius: 2px; }"
                               "QSlider::handle:horizontal { background: %1; width: 16px; margin: -6px 0;"
                               " border-radius: 8px; }")
                    .arg(cssColor(activeColor)));
  connect(this, &QSlider::sliderMoved, this, [this](int v) { state_.drag(v); });
  connect(this, &QSlider::sliderReleased, this, [this] {
    if (onChangeEnd_) onChangeEnd_(state_.sliderValue);
  });
}

void MySlider::rebuild(double value, double max) {
  QSignalBlocker block(this);
  // The maximum goes first because QSlider keeps its value inside the range: with the maximum
  // still at 100, a value of 150 would be cut to 100.
  if (maximum() != static_cast<int>(max)) setMaximum(static_cast<int>(max));
  if (state_.rebuild(value)) setValue(static_cast<int>(state_.sliderValue));
}

CirclePercentProgress::CirclePercentProgress(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CirclePercentProgress::setFraction(double fraction) {
  // NaN is caught first: std::clamp would pass it through, and since NaN equals nothing, the check
  // below would never stop the repaint.
  const double clamped = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
  if (clamped == fraction_) return;
  fraction_ = clamped;
  update();
}

void CirclePercentProgress::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The pen lies half on each side of the outline. In a 39 pixel square the diameter is 37 and the
  // box starts at 1, so the stroke just reaches the edge.
  const double diameter = std::min(width(), height()) - kStroke;
  const QRectF box((width() - diameter) / 2, (height() - diameter) / 2, diameter, diameter);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::gray, kStroke));
  p.drawEllipse(box);
  p.setPen(QPen(Qt::red, kStroke, Qt::SolidLine, Qt::FlatCap));
  // Qt's angles run counter-clockwise in 1/16 degree: negative is clockwise.
  p.drawArc(box, 0, static_cast<int>(-fraction_ * 360 * 16));
}

TransS::TransS(int width, int height, QString cover, BaseAudioHandler* handler, QWidget* parent)
    : QWidget(parent), cover_(std::move(cover)) {
  setFixedSize(width, height);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  connect(&timer_, &QTimer::timeout, this, [this] {
    const qint64 now = platform::Clock::monotonicMs();
    // The angle follows elapsed time, not the number of ticks, so late ticks don't slow the turn:
    // 16 ms add 1.92 degrees, 750 ms add 90.
    angle_ = std::fmod(angle_ + (now - lastTick_) * 360.0 / player_style::kTurnMs, 360.0);
    lastTick_ = now;
    update();
  });
  lastTick_ = platform::Clock::monotonicMs();
  timer_.start(16);
  if (handler) {
    handler->playbackState().listen(this, [this](const PlaybackState& state) {
      // Only a stopped timer is restarted, and lastTick_ is taken anew so that the pause doesn't
      // count as turning: 10 s would add 1200 degrees, a visible jump of 120.
      if (state.playing && !timer_.isActive()) {
        lastTick_ = platform::Clock::monotonicMs();
        timer_.start(16);
      } else if (!state.playing) {
        timer_.stop();
      }
    });
  }
  load();
}

void TransS::setCover(QString cover) {
  if (cover == cover_) return;
  cover_ = std::move(cover);
  load();
}

void TransS::load() {
  picture_.reset();
  // Until the network picture answers, image_ is null and the disc is painted grey. The prefix
  // also matches https; other non-empty covers are read as a path or resource.
  if (cover_.startsWith(QLatin1String("http"))) {
    image_ = QImage();
    picture_ = std::make_unique<NetworkPicture>(this, cover_, [this](bool ok) {
      image_ = ok ? picture_->image() : QImage(PNetworkImage::fallbackAsset());
      update();
    });
    picture_->fit(size());
    return;
  }
  image_ = QImage(cover_.isEmpty() ? QStringLiteral(":/assets/images/logo.png") : cover_);
  update();
}

void TransS::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath oval;
  oval.addEllipse(QRectF(rect()));
  // The clip is set before the painter is turned, so the oval stays still while the picture
  // rotates about its centre.
  p.setClipPath(oval);
  p.translate(width() / 2.0, height() / 2.0);
  p.rotate(angle_);
  p.translate(-width() / 2.0, -height() / 2.0);
  if (image_.isNull()) {
    p.fillRect(rect(), QColor(0xEE, 0xEE, 0xEE));
    return;
  }
  p.drawImage(QRectF(rect()), image_);
}
