/*
 * Builds the app bar as a row of three parts: a fixed left box for the back arrow, the stretching
 * title, and a fixed right box that addAction() and addActionWidget() fill. The arrow looks up its
 * navigator only when clicked, so the bar can be built before it sits in one.
 */
#include "pages/download/widgets/offline_app_bar.h"

#include "common/widgets/material_icon.h"
#include "platform/navigator.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

// The column becomes the page's own layout, so the page must not have a layout yet.
QVBoxLayout* whitePageColumn(QWidget* page) {
  page->setAutoFillBackground(true);
  QPalette p = page->palette();
  p.setColor(QPalette::Window, Qt::white);
  page->setPalette(p);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  return column;
}

OfflineAppBar::OfflineAppBar(const QString& title, bool back, QWidget* parent)
    : QWidget(parent), title_(new QLabel(title, this)) {
  setFixedHeight(kHeight);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 4, 0);
  row->setSpacing(0);
  auto* left = new QWidget(this);
  // The left box keeps this width even without an arrow and matches the right one, so the title
  // stays in the middle.
  left->setFixedWidth(MaterialIcon::kButtonSize * 2);
  auto* leftRow = new QHBoxLayout(left);
  leftRow->setContentsMargins(0, 0, 0, 0);
  if (back) {
    auto* arrow = new QToolButton(left);
    MaterialIcon::applyTo(arrow, QStringLiteral("arrow_back_ios_new"), 20);
    arrow->setObjectName(QStringLiteral("back"));
    connect(arrow, &QToolButton::clicked, this, [this] {
      if (auto* navigator = platform::Navigator::of(this)) navigator->maybePop();
    });
    leftRow->addWidget(arrow);
  }
  leftRow->addStretch();
  row->addWidget(left);
  // Plain text keeps markup in a title from being rendered.
  title_->setTextFormat(Qt::PlainText);
  title_->setAlignment(Qt::AlignCenter);
  QFont font = title_->font();
  font.setPixelSize(17);
  font.setWeight(QFont::Medium);
  title_->setFont(font);
  row->addWidget(title_, 1);
  auto* right = new QWidget(this);
  right->setFixedWidth(MaterialIcon::kButtonSize * 2);
  actions_ = new QHBoxLayout(right);
  actions_->setContentsMargins(0, 0, 0, 0);
  // The leading stretch pushes actions to the right edge, in the order they are added.
  actions_->addStretch();
  row->addWidget(right);
}

QToolButton* OfflineAppBar::addAction(const QString& icon) {
  auto* button = new QToolButton(this);
  MaterialIcon::applyTo(button, icon, 22);
  actions_->addWidget(button);
  return button;
}

void OfflineAppBar::addActionWidget(QWidget* widget) { actions_->addWidget(widget); }
