/*
 * Lays out a fixed-height bar with a leading button, a title and a row for actions. A click on the
 * leading button first tells listeners, then pops the page if it is still the navigator's current
 * one.
 */
#include "common/widgets/title_app_bar.h"

#include "common/widgets/material_icon.h"
#include "platform/navigator.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

TitleAppBar::TitleAppBar(const QString& title, Leading leading, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TitleAppBar"));
  setFixedHeight(kHeight);
  // A QWidget subclass paints its style sheet background only with this attribute.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("TitleAppBar { background: white; }"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(4, 0, 8, 0);
  leading_ = new QToolButton(this);
  MaterialIcon::applyTo(leading_, leading == Leading::back ? QStringLiteral("arrow_back") : QStringLiteral("close"));
  title_ = new QLabel(title, this);
  title_->setTextFormat(Qt::PlainText);
  title_->setAlignment(Qt::AlignCenter);
  QFont font = title_->font();
  font.setPixelSize(18);
  font.setWeight(QFont::Medium);
  title_->setFont(font);
  trailing_ = new QWidget(this);
  row_ = new QHBoxLayout(trailing_);
  row_->setContentsMargins(0, 0, 0, 0);
  // The title spans all three columns, so it is centred across the bar and not in the space left
  // between the buttons. The stretch on the middle column keeps the outer two at the edges.
  grid->addWidget(title_, 0, 0, 1, 3);
  grid->addWidget(leading_, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
  grid->addWidget(trailing_, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
  grid->setColumnStretch(1, 1);
  connect(leading_, &QToolButton::clicked, this, [this] {
    emit leadingPressed();
    if (auto* navigator = platform::Navigator::of(this)) {
      // A listener of the signal may have navigated already; comparing with the current route
      // keeps this from popping another page.
      if (const platform::Route* route = navigator->routeOf(this); route && route == navigator->current())
        navigator->pop();
    }
  });
}

QToolButton* TitleAppBar::addAction(const QString& text) {
  auto* action = new QToolButton(trailing_);
  action->setText(text);
  action->setAutoRaise(true);
  action->setCursor(Qt::PointingHandCursor);
  // Actions stand in the order they are added; the caller connects the returned button.
  row_->addWidget(action);
  return action;
}
