/*
 * Builds the text labels, the tap box and the menu row that these pages share. A row hands its
 * callback to the TapBox base, which runs it, and itself looks at the callback only to decide
 * whether to draw the arrow. The title is kept twice, in the label and in the "rowTitle" property,
 * so a change must go through setTitle() to keep the two equal.
 */
#include "pages/mine/store_views.h"

#include "common/widgets/elided_label.h"

#include "common/values/i18n/translation.h"
#include "common/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

QLabel* plainLabel(const QString& text, int pixelSize, QWidget* parent, bool bold) {
  auto* label = new QLabel(text, parent);
  // Left to itself QLabel guesses the format, and a text holding tags such as "<b>" would be shown
  // as rich text.
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  label->setFont(font);
  return label;
}

QLabel* elidedLabel(const QString& text, int pixelSize, QWidget* parent, bool bold) {
  auto* label = new ElidedLabel(text, parent);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  label->setFont(font);
  return label;
}

TapBox::TapBox(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
  // A QWidget subclass paints a style sheet background only with this attribute set.
  setAttribute(Qt::WA_StyledBackground);
  if (onTap_) setCursor(Qt::PointingHandCursor);
}

// The release goes to where the press began even if the pointer has moved off, so the rect check
// lets the user cancel a tap by dragging away.
void TapBox::mouseReleaseEvent(QMouseEvent* event) {
  if (onTap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onTap_();
}

StoreRow::StoreRow(const QString& title, std::function<void()> onTap, const QString& leadingIcon, QWidget* trailing,
                   QWidget* parent)
    : TapBox(onTap, parent) {
  setObjectName(QStringLiteral("StoreRow"));
  setProperty("rowTitle", title);
  setMinimumHeight(50);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 0, 12, 0);
  if (!leadingIcon.isEmpty()) {
    auto* icon = new QLabel(this);
    icon->setPixmap(MaterialIcon::icon(leadingIcon, QColor(0x61, 0x61, 0x61), 22).pixmap(22, 22));
    row->addWidget(icon);
    row->addSpacing(8);
  }
  title_ = plainLabel(title, 14, this);
  row->addWidget(title_);
  row->addStretch();
  if (trailing) {
    trailing->setParent(this);
    row->addWidget(trailing);
  }
  if (onTap) {
    auto* arrow = new QLabel(this);
    arrow->setPixmap(MaterialIcon::icon(QStringLiteral("chevron_right"), QColor(0x9E, 0x9E, 0x9E), 22).pixmap(22, 22));
    row->addWidget(arrow);
  }
}

void StoreRow::setTitle(const QString& title) {
  setProperty("rowTitle", title);
  title_->setText(title);
}

void StoreRow::followKey(const QString& key) {
  Translation::follow(this, [this, key] { setTitle(Translation::tr(key)); });
}
