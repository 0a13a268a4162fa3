/*
 * Lays out the user's profile as a fixed page: the bar, the avatar, the nickname and two lines of
 * label and value. The constructor takes a copy of the profile and keeps no link to the service,
 * so later changes show only on a newly made page. A field the profile lacks becomes empty text,
 * and its line stays.
 */
#include "pages/mine/user_profile_page.h"

#include "common/services/user_service.h"
#include "common/widgets/back_app_bar.h"
#include "common/widgets/elided_label.h"
#include "pages/mine/avatar.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

UserProfilePage::UserProfilePage(const UserService& userService, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("UserProfilePage"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#UserProfilePage { background: white; }"));
  const QvUser profile = userService.profile();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new BackAppBar(QStringLiteral("个人资料"), this));
  auto* body = new QVBoxLayout;
  body->setContentsMargins(24, 32, 24, 32);
  auto* avatar = new Avatar(60, this);
  avatar->setUrl(profile.portraitUrl.value_or(QString()));
  body->addWidget(avatar, 0, Qt::AlignHCenter);
  body->addSpacing(24);
  auto* name = new ElidedLabel(profile.nickname.value_or(QString()), this);
  name->setObjectName(QStringLiteral("ProfileNickname"));
  name->setAlignment(Qt::AlignCenter);
  name->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold;"));
  body->addWidget(name);
  body->addSpacing(16);
  // The label keeps its natural width and the value, with stretch 1, takes the rest of the line,
  // where a long one is elided instead of widening the page.
  const auto row = [this, body](const QString& label, const QString& value) {
    auto* line = new QHBoxLayout;
    auto* l = new QLabel(label + QStringLiteral("："), this);
    l->setStyleSheet(QStringLiteral("color: grey; font-size: 16px;"));
    auto* v = new ElidedLabel(value, this);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 500;"));
    line->addWidget(l);
    line->addWidget(v, 1);
    body->addLayout(line);
  };
  row(QStringLiteral("账号"), profile.userId.value_or(QString()));
  body->addSpacing(12);
  row(QStringLiteral("邮箱或手机号"), profile.mobile.value_or(QString()));
  column->addLayout(body);
  // Takes up the spare height, so the content stays at the top.
  column->addStretch();
}
