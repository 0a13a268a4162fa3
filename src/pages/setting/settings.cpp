/*
 * Assembles the settings page as a card of rows and carries out the two actions that end a
 * session, signing out and deleting the account. Rows enter rowList_ as the constructor adds them,
 * so the order of those calls is the order on screen and in rowTitles(). Both session coroutines
 * change the account first, then reload the tabs through the shell, and finally call leave(). They
 * hold guarded pointers, because the page or the shell can go away during each wait.
 */
#include "pages/setting/settings.h"

#include "common/routers/app_pages.h"
#include "common/services/config_service.h"
#include "common/services/user_service.h"
#include "common/utils/tools/detached.h"
#include "common/utils/tools/tips.h"
#include "common/values/domain_config.h"
#include "common/values/i18n/translation.h"
#include "common/widgets/back_app_bar.h"
#include "common/widgets/circular_progress.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/my_cupertino_dialog.h"
#include "common/widgets/my_divider.h"
#include "data/net/http_failure.h"
#include "pages/application/application_controller.h"
#include "pages/mine/store_openers.h"
#include "pages/mine/store_views.h"
#include "pages/purchase/auto_pay_switch.h"
#include "pages/setting/clear_cache_widget.h"
#include "pages/setting/setting_language_page.h"
#include "platform/logger.h"
#include "platform/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace {

// The version text, or a spinner while it is not known.
QWidget* versionWidget(const ConfigService& config) {
  const QString version = config.version();
  if (version.isEmpty()) {
    auto* spinner = new CircularProgress;
    spinner->setFixedSize(18, 18);
    return spinner;
  }
  auto* label = new QLabel(version);
  label->setObjectName(QStringLiteral("VersionWidget"));
  label->setStyleSheet(QStringLiteral("color: grey;"));
  return label;
}

}  // namespace

// The user service is kept as a reference and must outlive the page, while the shell is tracked by
// a QPointer and may be null or go first.
Settings::Settings(UserService& userService, ConfigService& configService, ApplicationController* shell, bool ifPaid,
                   QWidget* parent)
    : QWidget(parent), userService_(userService), shell_(shell) {
  setObjectName(QStringLiteral("Settings"));
  // A QWidget subclass does not paint its style-sheet background by itself; this attribute makes
  // it do so.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(
      QStringLiteral("#Settings { background: #F5F5F5; } #SettingsCard { background: white; border-radius: 8px; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* bar = new BackAppBar(QString(), this);
  Translation::showText(bar->titleLabel(), QStringLiteral("settingTitle"));
  column->addWidget(bar);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the scroll area stretch the body to its own width; otherwise the body would stay at its
  // preferred size.
  scroll->setWidgetResizable(true);
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("SettingsBody"));
  body->setStyleSheet(QStringLiteral("#SettingsBody { background: #F5F5F5; }"));
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(12, 12, 12, 12);
  auto* card = new QWidget(body);
  card->setObjectName(QStringLiteral("SettingsCard"));
  card->setAttribute(Qt::WA_StyledBackground);
  // This is the card's own layout, so rows_->parentWidget() yields the card, which serves as the
  // parent of rows and dividers.
  rows_ = new QVBoxLayout(card);
  rows_->setContentsMargins(0, 4, 0, 4);
  rows_->setSpacing(0);
  bodyColumn->addWidget(card);
  // The stretch takes up the spare height, so the card stays at the top and is only as tall as its
  // rows.
  bodyColumn->addStretch();
  scroll->setWidget(body);
  column->addWidget(scroll, 1);

  // The row handlers keep copies of this lambda after the constructor has returned, so it captures
  // just the page. The navigator is looked up at the tap, when the page is on a route.
  const auto openWeb = [this](const QString& url) {
    if (auto* navigator = platform::Navigator::of(this))
      navigator->pushNamed(AppRoutes::web, {{QStringLiteral("url"), url}});
  };
  // For an unpaid page autoPay_ stays null, so callers of autoPaySwitch() have to check it.
  if (ifPaid) {
    autoPay_ = new AutoPaySwitch(configService);
    addRow(QStringLiteral("自动购买章节"), {}, false, autoPay_);
  }
  // The rows named by a key read in the chosen language, also after a switch.
  addRow(QStringLiteral("settingPrivacyAgreement"), [openWeb] {
    openWeb(DomainConfig::privacyUrl());
  })->followKey(QStringLiteral("settingPrivacyAgreement"));
  addRow(QStringLiteral("settingUserAgreement"), [openWeb] {
    openWeb(DomainConfig::userUrl());
  })->followKey(QStringLiteral("settingUserAgreement"));
  addRow(QStringLiteral("feedbackContact"), [this] {
    StoreOpeners::openSupportChat(this, userService_);
  })->followKey(QStringLiteral("feedbackContact"));
  cache_ = new ClearCacheWidget(this);
  // A row as the others: the line above it too.
  rows_->addWidget(MyDivider::VERTICAL_COMMONTS(rows_->parentWidget()));
  rows_->addWidget(cache_);
  // The cache row is no StoreRow and bypasses addRow(), so it is recorded by hand. It sets its own
  // rowTitle property, by which row() and rowTitles() find it.
  rowList_ << cache_;
  addRow(QStringLiteral("settingExitLogin"), [this] {
    detached(signOut(), QStringLiteral("sign-out"));
  })->followKey(QStringLiteral("settingExitLogin"));
  addRow(QStringLiteral("settingLogOff"), [this] {
    detached(deleteAccount(), QStringLiteral("account deletion"));
  })->followKey(QStringLiteral("settingLogOff"));
  addRow(
      QStringLiteral("settingLanguage"),
      [this] {
        if (auto* navigator = platform::Navigator::of(this))
          navigator->push({QStringLiteral("SettingLanguagePage"),
                           [](const platform::Route&) { return new SettingLanguagePage; }, nullptr});
      },
      true, nullptr, QStringLiteral("language"))
      ->followKey(QStringLiteral("settingLanguage"));
  addRow(QStringLiteral("aboutVersion:"), {}, false, versionWidget(configService))
      ->followKey(QStringLiteral("aboutVersion:"));
}

StoreRow* Settings::addRow(const QString& title, std::function<void()> onTap, bool arrow, QWidget* trailing,
                           const QString& leadingIcon) {
  // The first row gets no line above it: that is the automatic purchase when ifPaid is set, and
  // the privacy agreement otherwise.
  if (!rowList_.isEmpty()) rows_->addWidget(MyDivider::VERTICAL_COMMONTS(rows_->parentWidget()));
  Q_UNUSED(arrow)  // rows that open something end in an arrow
  auto* row = new StoreRow(title, std::move(onTap), leadingIcon, trailing, rows_->parentWidget());
  rows_->addWidget(row);
  rowList_ << row;
  return row;
}

// Compares with the present value of the property and returns the first match, or null. For the
// cache row that value is the translated title, so it changes with the language.
QWidget* Settings::row(const QString& title) const {
  for (QWidget* row : rowList_)
    if (row->property("rowTitle").toString() == title) return row;
  return nullptr;
}

QStringList Settings::rowTitles() const {
  QStringList titles;
  for (QWidget* row : rowList_) titles << row->property("rowTitle").toString();
  return titles;
}

void Settings::leave() {
  // A local copy, so that the last step needs no member of the page once its route has been
  // removed.
  const QPointer<ApplicationController> shell = shell_;
  if (auto* navigator = platform::Navigator::of(this)) {
    // Removes the page's own route rather than popping the top one, which may belong to another
    // page by the time a request has ended.
    if (const platform::Route* route = navigator->routeOf(this)) navigator->removeRoute(route);
  }
  // The tabs are built already: no request goes out.
  if (shell) shell->handleJumpToPage(1);
}

QCoro::Task<> Settings::signOut() {
  QPointer<Settings> self(this);
  // The tabs reload even if the page is gone by then.
  const QPointer<ApplicationController> shell = shell_;
  // An exception from here is not caught: it goes to the caller, and neither the reload nor
  // leave() takes place.
  co_await userService_.onLogout();
  if (shell) {
    // The user is signed out by now, so a failed reload is only logged and the page still closes.
    try {
      co_await shell->loadData();
    } catch (const std::exception& error) {
      logger().info(QStringLiteral("tabs after sign-out: ") + QString::fromUtf8(error.what()));
    }
  }
  if (self) self->leave();
}

QCoro::Task<> Settings::deleteAccount() {
  QPointer<Settings> self(this);
  const QPointer<ApplicationController> shell = shell_;
  auto* content = new QLabel(QStringLiteral("确定删除账号吗? 删除之后将无法恢复"));
  content->setWordWrap(true);
  content->setAlignment(Qt::AlignCenter);
  const bool confirmed = co_await showMyCupertinoDialog(this, QStringLiteral("删除账号"), content);
  // The page can go while the dialog is open, and the next step reads userService_ through it, so
  // both the answer and the page are checked.
  if (!confirmed || !self) co_return;
  // Stays empty when the request throws, and then `why` holds the reason. An answer with code 500
  // and the message "busy" puts "busy" in the tip; an exception puts its own text there.
  std::optional<ResponseInfo> answer;
  QString why;
  try {
    answer = co_await userService_.deleteAccount();
  } catch (const HttpFailure& failure) {
    why = failure.error().message();
  } catch (const std::exception& error) {
    why = QString::fromUtf8(error.what());
  }
  // A refusal or a failure is not a deletion: say so and stay.
  if (!answer || answer->code != 200) {
    Tips::tip(QStringLiteral("注销失败"), answer ? answer->message.value_or(QString()) : why);
    co_return;
  }
  // The account is already deleted, so a failed reload must not keep the page open.
  if (shell) {
    try {
      co_await shell->loadData();
    } catch (const std::exception&) {
    }
  }
  if (self) self->leave();
}
