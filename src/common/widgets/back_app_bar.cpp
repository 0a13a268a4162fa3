/*
 * Lines up a back arrow, a title that takes the free width, and a row of actions, and keeps the
 * title centred by mirroring widths on both sides. Actions from addIconAction() also pass through
 * addAction(), which resizes the mirroring spacer; a widget put into the row by another way would
 * push the title off centre.
 */
#include "common/widgets/back_app_bar.h"

#include "common/values/app_theme.h"
#include "common/widgets/elided_label.h"
#include "common/widgets/material_icon.h"
#include "platform/navigator.h"
#include "platform/page_keys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

BackAppBar::BackAppBar(const QString& title, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("AppBar"));
  // A plain QWidget subclass needs this attribute to paint a background given by a style sheet.
  setAttribute(Qt::WA_StyledBackground);
  setFixedHeight(kHeight);
  const AppTheme& theme = AppTheme::light();

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 0, 4, 0);
  back_ = new QToolButton(this);
  MaterialIcon::applyTo(back_, QStringLiteral("arrow_back"));
  connect(back_, &QToolButton::clicked, this, [this] {
    // The navigator is looked up at the click, when the bar sits in its page; without one the
    // click does nothing.
    if (auto* nav = platform::Navigator::of(this)) nav->maybePop();
  });
  platform::PageKeys::backArrow(back_);
  // A long title (a notice's, a jump's) is cut, it does not widen the bar.
  title_ = new ElidedLabel(title, this);
  title_->setObjectName(QStringLiteral("AppBarTitle"));
  title_->setAlignment(Qt::AlignCenter);
  QFont font = title_->font();
  font.setPixelSize(theme.appBar.titleFontSize);
  font.setWeight(QFont::Weight(theme.appBar.titleFontWeight));
  title_->setFont(font);
  actions_ = new QHBoxLayout;
  actions_->setContentsMargins(0, 0, 0, 0);
  actions_->setSpacing(0);
  // The title stands centred in the bar: the room the actions take on the right is
  // matched after the arrow, and the arrow's on the right.
  actionsRoom_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
  row->addWidget(back_);
  row->addSpacerItem(actionsRoom_);
  row->addWidget(title_, 1);
  row->addLayout(actions_);
  row->addSpacing(MaterialIcon::kButtonSize);
}

void BackAppBar::addAction(QWidget* action) {
  actions_->addWidget(action);
  // The width of the whole row is taken anew, so it includes the actions added earlier.
  actionsRoom_->changeSize(actions_->sizeHint().width(), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
  // A layout does not notice a spacer's changed size until it is invalidated.
  layout()->invalidate();
}

QToolButton* BackAppBar::addIconAction(const QString& icon, int pixelSize) {
  auto* button = new QToolButton(this);
  MaterialIcon::applyTo(button, icon, pixelSize);
  addAction(button);
  return button;
}

void BackAppBar::setBackShown(bool shown) {
  QSizePolicy policy = back_->sizePolicy();
  // The hidden arrow keeps its room; otherwise the title would shift left.
  policy.setRetainSizeWhenHidden(true);
  back_->setSizePolicy(policy);
  back_->setVisible(shown);
}
