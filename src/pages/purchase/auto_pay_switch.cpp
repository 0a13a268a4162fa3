/*
 * A switch drawn by hand whose state starts from the stored setting and is written back on each
 * change. A left press runs toggle(), which flips on_, stores it, repaints the track and then
 * tells the owner.
 */
#include "pages/purchase/auto_pay_switch.h"

#include "common/services/config_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

// Keeps no state of its own and reads the owner's while painting, so a change of on_ shows only
// after update().
class AutoPaySwitch::Track : public QWidget {
 public:
  explicit Track(AutoPaySwitch* owner) : QWidget(owner), owner_(owner) { setFixedSize(46, 26); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool on = owner_->isOn();
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? QColor(0x21, 0x96, 0xF3, 0x80) : QColor(0xBD, 0xBD, 0xBD));
    painter.drawRoundedRect(QRectF(2, 5, width() - 4, height() - 10), 8, 8);
    painter.setBrush(on ? QColor(0x21, 0x96, 0xF3) : QColor(Qt::black));
    // The track is 46 by 26, so the 22 pixel knob spans 2 to 24 when off and, with x at 20, 22 to
    // 44 when on.
    const double x = on ? width() - height() : 0;
    painter.drawEllipse(QRectF(x + 2, 2, height() - 4, height() - 4));
  }

 private:
  AutoPaySwitch* owner_;
};

AutoPaySwitch::AutoPaySwitch(ConfigService& configService, const QString& label, std::function<void()> onChanged,
                             QWidget* parent)
    : QWidget(parent),
      configService_(configService),
      on_(configService.autoPurchases()),
      onChanged_(std::move(onChanged)) {
  setObjectName(QStringLiteral("AutoPaySwitch"));
  setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  if (!label.isEmpty()) {
    label_ = new QLabel(label, this);
    row->addWidget(label_);
    row->addSpacing(8);
  }
  track_ = new Track(this);
  row->addWidget(track_);
}

void AutoPaySwitch::toggle() {
  on_ = !on_;
  configService_.setAutoPurchases(on_);
  track_->update();
  // Called last, so that a callback reading the setting or isOn() meets the new value.
  if (onChanged_) onChanged_();
}

void AutoPaySwitch::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) toggle();
}
