#include "common/utils/panel/animated_panel.h"

#include "platform/animation_controller.h"
#include "platform/blur.h"
#include "platform/page_layers.h"
#include "platform/widget_watch.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

AnimatedPanel::AnimatedPanel(QWidget* child, platform::Observable<bool>* visible, QWidget* parent)
    : QWidget(parent), child_(child), slide_(new platform::AnimationController(this, kSlideMs)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (child) layout->addWidget(child);
  platform::PageLayers::place(this, platform::PageLayer::panel);
  platform::WidgetWatch::onResize(parent, this, [this, parent] {
    if (parentWidget() == parent) followPage();
  });
  connect(slide_, &platform::AnimationController::valueChanged, this, &AnimatedPanel::place);
  visible->bind(this, [this](bool shown) {
    open_ = shown;
    if (shown) takeBackdrop();
    slide_->animateTo(shown ? 1 : 0, kSlideMs, platform::Curve::easeInOut);
  });
  place();
}

void AnimatedPanel::followPage() {
  place();
  // The page turned or resized under the open panel: its picture is taken again once
  // the page has been laid out at its new size, else the old one lies elsewhere.
  if (open_ && !retakeDue_) {
    retakeDue_ = true;
    QTimer::singleShot(0, this, [this] {
      retakeDue_ = false;
      if (!open_) return;
      takeBackdrop();
      update();
    });
  }
}

void AnimatedPanel::place() {
  const QWidget* parent = parentWidget();
  const double h = parent->height();
  const double hidden = outerTop(false, h);
  const double top = hidden + (outerTop(true, h) - hidden) * slide_->value();
  setGeometry(kMargin, static_cast<int>(top) + kMargin, std::max(0, parent->width() - 2 * kMargin), kHeight);
  setVisible(slide_->value() > 0);
}

// Widgets cannot blur what lies beneath them live: the panel takes a picture of
// the window where it will slide in, without itself, and blurs that once; the
// frames of the slide only copy from it.
void AnimatedPanel::takeBackdrop() {
  QWidget* parent = parentWidget();
  QWidget* top = window();
  if (!parent || !top || top == this || !top->isVisible()) return;
  const int h = parent->height();
  const int shownTop = static_cast<int>(outerTop(true, h)) + kMargin;
  const QRect path(kMargin, shownTop, std::max(0, parent->width() - 2 * kMargin), std::max(0, h - shownTop));
  if (path.isEmpty()) return;
  const bool shown = isVisible();
  if (shown) hide();
  const QImage shot = top->grab(QRect(parent->mapTo(top, path.topLeft()), path.size())).toImage();
  if (shown) show();
  backdrop_ = platform::gaussianBlur(shot, kBlurSigma * shot.devicePixelRatio());
  backdrop_.setDevicePixelRatio(shot.devicePixelRatio());
  backdropRect_ = path;
}

void AnimatedPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath surface;
  surface.addRoundedRect(QRectF(rect()), 16, 16);
  if (!backdrop_.isNull()) {
    painter.save();
    painter.setClipPath(surface);
    // The part of the picture that lies behind the panel where it is now.
    const QRectF behind = QRectF(geometry()).intersected(QRectF(backdropRect_));
    const qreal dpr = backdrop_.devicePixelRatio();
    if (!behind.isEmpty()) {
      const QRectF source = behind.translated(-QPointF(backdropRect_.topLeft()));
      painter.drawImage(behind.translated(-QPointF(geometry().topLeft())), backdrop_,
                        QRectF(source.topLeft() * dpr, source.size() * dpr));
    }
    painter.restore();
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x30, 0x30, 0x30, backdrop_.isNull() ? 0xD8 : 0xA0));
  painter.drawPath(surface);
}
