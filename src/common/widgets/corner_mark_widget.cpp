/*
 * Paints a count in a red pill that sizes and positions itself. Changes to the count or the offset
 * go through place(), which measures the text and sets the geometry, so the parent needs no layout
 * for it. The listenable variant feeds setCount() from an observable and hides the badge when
 * there is nothing to count.
 */
#include "common/widgets/corner_mark_widget.h"

#include "platform/observable.h"
#include "platform/page_layers.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int kFontSize = 9;
constexpr int kMinWidth = 19;
constexpr int kHorizontalPadding = 4;
constexpr int kVerticalPadding = 2;
constexpr int kTop = 1;
const QColor kBadgeColor(0xF4, 0x43, 0x36);

QFont badgeFont() {
  QFont font;
  font.setPixelSize(kFontSize);
  return font;
}

}  // namespace

QString CornerMarkWidget::text(int count) { return count < 100 ? QString::number(count) : QStringLiteral("99+"); }

CornerMarkWidget::CornerMarkWidget(int leftOffset, int count, QWidget* parent)
    : QWidget(parent), leftOffset_(leftOffset), count_(count) {
  setObjectName(QStringLiteral("CornerMark"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // The font must be set before place(), which measures with it.
  setFont(badgeFont());
  // Over whatever else its parent holds (the picture or icon it marks).
  if (parent) platform::PageLayers::place(this, platform::PageLayer::chrome);
  place();
}

void CornerMarkWidget::setCount(int count) {
  if (count == count_) return;
  count_ = count;
  place();
  update();
}

void CornerMarkWidget::setLeftOffset(int leftOffset) {
  leftOffset_ = leftOffset;
  place();
}

void CornerMarkWidget::place() {
  const QFontMetrics metrics(font());
  const int height = metrics.height() + 2 * kVerticalPadding;
  // The height is among the minimums, so the pill is never narrower than high. A text 5 wide needs
  // 13 and gets at least 19; one 15 wide needs 23.
  const int width = std::max({kMinWidth, height, metrics.horizontalAdvance(text(count_)) + 2 * kHorizontalPadding});
  setGeometry(leftOffset_, kTop, width, height);
  setAccessibleName(text(count_));
}

void CornerMarkWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(rect());
  QPainterPath pill;
  // A radius of half the height makes the ends full half circles.
  pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
  painter.fillPath(pill, kBadgeColor);
  painter.setPen(Qt::white);
  painter.drawText(box, Qt::AlignCenter, text(count_));
}

CornerMarkListenableWidget::CornerMarkListenableWidget(platform::Observable<int>* counter, int leftOffset,
                                                       QWidget* parent)
    : CornerMarkWidget(leftOffset, counter ? counter->value() : 0, parent) {
  // Without a counter the badge stays hidden and is bound to nothing.
  if (!counter) {
    hide();
    return;
  }
  counter->bind(this, [this](int count) {
    // The count is stored even when it hides the badge, so the badge comes back with the right
    // text and width.
    setCount(count);
    setVisible(count >= 1);
  });
}
