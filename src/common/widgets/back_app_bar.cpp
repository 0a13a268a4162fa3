#include "common/widgets/back_app_bar.h"

#include "common/values/app_theme.h"
#include "common/widgets/material_icon.h"
#include "platform/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

BackAppBar::BackAppBar(const QString& title, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("AppBar"));
  setAttribute(Qt::WA_StyledBackground);
  setFixedHeight(kHeight);
  const AppTheme& theme = AppTheme::light();

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 0, 4, 0);
  back_ = new QToolButton(this);
  MaterialIcon::applyTo(back_, QStringLiteral("arrow_back"));
  connect(back_, &QToolButton::clicked, this, [this] {
    if (auto* nav = platform::Navigator::of(this)) nav->maybePop();
  });
  title_ = new QLabel(title, this);
  title_->setObjectName(QStringLiteral("AppBarTitle"));
  title_->setTextFormat(Qt::PlainText);
  title_->setAlignment(Qt::AlignCenter);
  QFont font = title_->font();
  font.setPixelSize(theme.appBar.titleFontSize);
  font.setWeight(QFont::Weight(theme.appBar.titleFontWeight));
  title_->setFont(font);
  actions_ = new QHBoxLayout;
  actions_->setContentsMargins(0, 0, 0, 0);
  actions_->setSpacing(0);
  row->addWidget(back_);
  row->addWidget(title_, 1);
  row->addLayout(actions_);
  // Keeps the title centred while the right end is empty.
  row->addSpacing(MaterialIcon::kButtonSize);
}

void BackAppBar::addAction(QWidget* action) { actions_->addWidget(action); }
