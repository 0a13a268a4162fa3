/*
 * Builds a tappable white bar holding a grey rounded field with a pencil and a hint. The sign-in
 * state is read once during construction to choose the hint, and the user service is not kept. A
 * release inside the bar runs the stored action.
 */
#include "pages/comment/widget/write_bottom_widget.h"

#include "common/services/user_service.h"
#include "common/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

WriteBottomWidget::WriteBottomWidget(const UserService& user, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
  setObjectName(QStringLiteral("WriteBottomWidget"));
  setAttribute(Qt::WA_StyledBackground);
  // The id selector keeps the background and border off the child widgets, which would otherwise
  // inherit the rule.
  setStyleSheet(QStringLiteral("#WriteBottomWidget { background: white; border-top: 1px solid #EEEEEE; }"));
  setCursor(Qt::PointingHandCursor);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(16, 8, 16, kBottomSpace);
  auto* field = new QWidget(this);
  field->setObjectName(QStringLiteral("WriteField"));
  field->setAttribute(Qt::WA_StyledBackground);
  field->setStyleSheet(QStringLiteral("#WriteField { background: #F2F2F2; border-radius: 18px; }"));
  field->setFixedHeight(36);
  auto* row = new QHBoxLayout(field);
  row->setContentsMargins(12, 0, 12, 0);
  row->setSpacing(6);
  auto* pencil = new QLabel(field);
  pencil->setFont(MaterialIcon::font(18));
  pencil->setText(QStringLiteral("edit"));
  pencil->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
  label_ = new QLabel(user.isLogin() ? QStringLiteral("写条评论") : QStringLiteral("登陆后发表评论"), field);
  label_->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 14px;"));
  row->addWidget(pencil);
  row->addWidget(label_, 1);
  outer->addWidget(field);
}

void WriteBottomWidget::mouseReleaseEvent(QMouseEvent* event) {
  // A press dragged off the bar and released outside does nothing. The action must not delete the
  // bar directly, since the base handler still runs after it.
  if (rect().contains(event->position().toPoint()) && onTap_) onTap_();
  QWidget::mouseReleaseEvent(event);
}
