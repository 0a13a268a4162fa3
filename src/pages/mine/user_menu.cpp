/*
 * Builds the menu card from two flags and turns a tap on a row into a page. entries() decides
 * which rows exist and in what order, the constructor makes one row for each, and open() pushes a
 * page on the navigator or, for the downloads, asks StoreOpeners. The orders and history pages
 * come from makers registered in static slots, so this code does not depend on their classes; the
 * drawing board and the settings are built here.
 */
#include "pages/mine/user_menu.h"

#include "common/values/i18n/translation.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/my_divider.h"
#include "pages/application/application_controller.h"
#include "pages/mine/canvas_with_gesture.h"
#include "pages/mine/store_openers.h"
#include "pages/mine/store_views.h"
#include "pages/setting/settings.h"
#include "platform/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

UserMenu::PageMaker& ordersPage() {
  static UserMenu::PageMaker maker;
  return maker;
}
UserMenu::PageMaker& historyPage() {
  static UserMenu::PageMaker maker;
  return maker;
}

// The maker is copied into the route and called when the navigator asks for the page, so it must
// not rely on locals of the caller. With an empty maker, or no navigator around `context`, the tap
// does nothing.
void pushMenuPage(QWidget* context, const QString& name, std::function<QWidget*()> make) {
  if (!make) return;
  if (auto* navigator = platform::Navigator::of(context))
    navigator->push({name, [make](const platform::Route&) { return make(); }, nullptr});
}

}  // namespace

void UserMenu::setOrdersPage(PageMaker maker) { ordersPage() = std::move(maker); }
void UserMenu::setHistoryPage(PageMaker maker) { historyPage() = std::move(maker); }

// A flag removes entries without reordering the rest: ifPaid false and showDownload true give
// history, downloads, drawingBoard, settings. The history hangs on showDownload as well, and with
// both flags false the last two remain.
QList<UserMenu::Entry> UserMenu::entries(bool ifPaid, bool showDownload) {
  QList<Entry> present;
  if (ifPaid) present << Entry::orders;
  if (showDownload) present << Entry::history << Entry::downloads;
  present << Entry::drawingBoard << Entry::settings;
  return present;
}

QString UserMenu::titleOf(Entry entry) {
  switch (entry) {
    case Entry::orders:
      return QStringLiteral("消费记录");
    case Entry::history:
      return Translation::tr(QStringLiteral("historyTitle"));
    case Entry::downloads:
      return QStringLiteral("下载记录");
    case Entry::drawingBoard:
      return Translation::tr(QStringLiteral("drawingBoard"));
    case Entry::settings:
      return Translation::tr(QStringLiteral("settingTitle"));
  }
  // Reached only for a value outside the enum. The switch has no default, so the compiler can warn
  // when a new entry lacks a title.
  return {};
}

namespace {
QString iconOf(UserMenu::Entry entry) {
  switch (entry) {
    case UserMenu::Entry::orders:
      return QStringLiteral("description");
    case UserMenu::Entry::history:
      return QStringLiteral("history");
    case UserMenu::Entry::downloads:
      return QStringLiteral("download");
    case UserMenu::Entry::drawingBoard:
      return QStringLiteral("menu_book");
    case UserMenu::Entry::settings:
      return QStringLiteral("settings");
  }
  return {};
}
}  // namespace

UserMenu::UserMenu(UserService& userService, ConfigService& configService, ApplicationController* shell, bool ifPaid,
                   bool showDownload, QWidget* parent)
    : QWidget(parent), userService_(userService), configService_(configService), shell_(shell), ifPaid_(ifPaid) {
  setObjectName(QStringLiteral("UserMenu"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#UserMenu { background: white; border-radius: 8px; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 4, 0, 4);
  column->setSpacing(0);
  for (const Entry entry : entries(ifPaid, showDownload)) {
    // rows_ is still empty at the first entry, so dividers stand only between rows: five rows get
    // four.
    if (!rows_.isEmpty()) column->addWidget(MyDivider::VERTICAL_COMMONTS(this));
    auto* row = new StoreRow(
        titleOf(entry), [this, entry] { open(entry); }, iconOf(entry), nullptr, this);
    // The titles read in the chosen language, also after a switch.
    Translation::follow(row, [row, entry] { row->setTitle(titleOf(entry)); });
    column->addWidget(row);
    rows_ << row;
  }
}

QStringList UserMenu::titles() const {
  QStringList titles;
  for (QWidget* row : rows_) titles << row->property("rowTitle").toString();
  return titles;
}

// Compares with the titles as they read now, so a title remembered from before a switch of
// language may give null.
QWidget* UserMenu::row(const QString& title) const {
  for (QWidget* row : rows_)
    if (row->property("rowTitle").toString() == title) return row;
  return nullptr;
}

void UserMenu::open(Entry entry) {
  switch (entry) {
    case Entry::orders:
      pushMenuPage(this, QStringLiteral("PaymentOrderWidget"), ordersPage());
      break;
    case Entry::history:
      pushMenuPage(this, QStringLiteral("HistoryPageWidget"), historyPage());
      break;
    case Entry::downloads:
      StoreOpeners::openDownloadRecords(this);
      break;
    case Entry::drawingBoard:
      pushMenuPage(this, QStringLiteral("CanvasWithGesture"), [] { return new CanvasWithGesture; });
      break;
    case Entry::settings: {
      const bool ifPaid = ifPaid_;
      // Nothing here captures the menu itself, as the page may be made without it. The two
      // services are held by reference and must outlive the route; the shell is copied as a
      // QPointer, which turns null if the controller is destroyed first.
      pushMenuPage(this, QStringLiteral("Settings"),
                   [&user = userService_, &config = configService_, shell = shell_, ifPaid] {
                     return new Settings(user, config, shell, ifPaid);
                   });
      break;
    }
  }
}
