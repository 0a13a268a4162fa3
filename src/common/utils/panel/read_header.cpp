/*
 * Draws a reader's title bar and slides it in and out with the panel. AnimatedReadHeader follows
 * panelVisible through one animation value, and place() turns that value into the header's
 * vertical offset and the visibility of the whole. Showing and hiding the outer widget also
 * reaches the inner header's show and hide events, which keep the shared bar counter right. The
 * title is kept whole in text_ and shortened again at each resize or change of title.
 */
#include "common/utils/panel/read_header.h"

#include "common/utils/panel/panel_control.h"
#include "common/widgets/elided_label.h"
#include "common/widgets/material_icon.h"
#include "platform/animation_controller.h"
#include "platform/navigator.h"
#include "platform/page_keys.h"
#include "platform/page_layers.h"
#include "platform/widget_watch.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>

ReadHeader::ReadHeader(platform::Observable<QString>* title, QWidget* parent)
    : QWidget(parent), back_(new QToolButton(this)), title_(new QLabel(this)) {
  setFixedHeight(kHeight);
  MaterialIcon::applyTo(back_, QStringLiteral("arrow_back"));
  back_->setStyleSheet(QStringLiteral("QToolButton { color: white; border: none; background: transparent; }"));
  connect(back_, &QToolButton::clicked, this, [this] {
    if (platform::Navigator* navigator = platform::Navigator::root()) navigator->pop();
  });
  title_->setTextFormat(Qt::PlainText);
  QFont font = title_->font();
  font.setPixelSize(16);
  font.setBold(true);
  title_->setFont(font);
  title_->setStyleSheet(QStringLiteral("color: white;"));
  title->bind(this, [this](const QString& text) {
    text_ = text;
    // The layout code also shortens the text, so it is run by hand for a new title; it never reads
    // its event, which is why null will do.
    resizeEvent(nullptr);
  });
}

// A header destroyed while still counted takes its one back, or the counter would stay too high.
ReadHeader::~ReadHeader() { count(false); }

void ReadHeader::setGround(Ground ground) {
  if (ground_ == ground) return;
  ground_ = ground;
  update();
}

void ReadHeader::countIn(platform::Observable<int>* bars) {
  // Leaves the old counter before the pointer is replaced; afterwards there would be no way to
  // take the count back from it.
  count(false);
  bars_ = bars;
  barsGuard_ = bars;
  count(isVisible());
}

void ReadHeader::count(bool shown) {
  // counted_ lets a repeated show or hide pass without counting twice. barsGuard_ turns null when
  // the counter is destroyed, and the raw bars_ is not touched then.
  if (shown == counted_ || !bars_ || !barsGuard_) return;
  counted_ = shown;
  bars_->set(bars_->value() + (shown ? 1 : -1));
}

void ReadHeader::showEvent(QShowEvent*) { count(true); }

void ReadHeader::hideEvent(QHideEvent*) { count(false); }

QSize ReadHeader::sizeHint() const { return {parentWidget() ? parentWidget()->width() : width(), kHeight}; }

void ReadHeader::resizeEvent(QResizeEvent*) {
  // Below the status bar area, as an app bar under it.
  const int barTop = kHeight - MaterialIcon::kButtonSize - 4;
  back_->setGeometry(4, barTop, MaterialIcon::kButtonSize, MaterialIcon::kButtonSize);
  const int left = back_->geometry().right() + 8;
  title_->setGeometry(left, barTop, std::max(0, width() - left - 16), MaterialIcon::kButtonSize);
  title_->setText(elidedLine(text_, title_->fontMetrics(), title_->width()));
}

void ReadHeader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QLinearGradient ground(0, 0, 0, height());
  if (ground_ == Ground::cover) {
    // Dark down to the bar's bottom, then fading out: nothing that scrolls beneath shows
    // through beside the title.
    ground.setColorAt(0, QColor(0x1C, 0x1C, 0x1C));
    // The dark part ends 4 pixels above the bottom edge: at a height of 90 the stop is 86 / 90,
    // about 0.956, and the fade fills the rest.
    ground.setColorAt(double(height() - 4) / height(), QColor(0x1C, 0x1C, 0x1C, 0xF4));
    ground.setColorAt(1, QColor(0, 0, 0, 0));
  } else {
    ground.setColorAt(0, QColor(0, 0, 0, 0xC0));
    ground.setColorAt(0.6, QColor(0, 0, 0, 0x80));
    ground.setColorAt(1, QColor(0, 0, 0, 0));
  }
  painter.fillRect(rect(), ground);
}

AnimatedReadHeader::AnimatedReadHeader(PanelControl* panelControl, platform::Observable<QString>* title,
                                       QWidget* parent)
    : QWidget(parent), header_(new ReadHeader(title, this)), slide_(new platform::AnimationController(this, kSlideMs)) {
  setAttribute(Qt::WA_NoSystemBackground);
  platform::PageLayers::place(this, platform::PageLayer::chrome);
  platform::WidgetWatch::onResize(parent, this, [this, parent] {
    if (parentWidget() == parent) place();
  });
  // Escape leaves the reader as its arrow does, also while the arrow is away with the panel.
  new platform::BackHandler(parent, platform::PageLayer::content,
                            [back = QPointer<QToolButton>(header_->backButton())] {
                              if (back) back->click();
                              return true;
                            });
  // Each step of the animation lays the header out anew, so place() is the one spot that decides
  // position and visibility.
  connect(slide_, &platform::AnimationController::valueChanged, this, &AnimatedReadHeader::place);
  panelControl->panelVisible.bind(this, [this](bool visible) {
    if (visible) {
      slide_->animateTo(1, kSlideMs, platform::Curve::easeOutBack);
    } else {
      slide_->animateTo(0, kSlideMs, platform::Curve::easeInOut);
    }
  });
  place();
}

double AnimatedReadHeader::shown() const { return slide_->value(); }

void AnimatedReadHeader::place() {
  const double value = slide_->value();
  const int width = parentWidget()->width();
  setGeometry(0, 0, width, ReadHeader::kHeight);
  // At 0.5 the header's top is at -45, so its lower half shows; at 0 it is at -90, wholly above
  // the parent's edge.
  header_->setGeometry(0, static_cast<int>(-ReadHeader::kHeight * (1 - value)), width, ReadHeader::kHeight);
  // Hidden at 0, so the empty strip does not catch clicks meant for the page below.
  setVisible(value > 0);
}
