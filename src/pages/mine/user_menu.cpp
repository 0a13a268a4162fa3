#include "pages/mine/user_menu.h"

#include "common/values/i18n/translation.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/my_divider.h"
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

const QString kOrders = QStringLiteral("消费记录");
const QString kDownloads = QStringLiteral("下载记录");

UserMenu::PageMaker& ordersPage() {
  static UserMenu::PageMaker maker;
  return maker;
}
UserMenu::PageMaker& historyPage() {
  static UserMenu::PageMaker maker;
  return maker;
}

void pushMenuPage(QWidget* context, const QString& name, std::function<QWidget*()> make) {
  if (!make) return;
  if (auto* navigator = platform::Navigator::of(context))
    navigator->push({name, [make](const platform::Route&) { return make(); }, nullptr});
}

}  // namespace

void UserMenu::setOrdersPage(PageMaker maker) { ordersPage() = std::move(maker); }
void UserMenu::setHistoryPage(PageMaker maker) { historyPage() = std::move(maker); }

QStringList UserMenu::entries(bool ifPaid, bool showDownload) {
  QStringList titles;
  if (ifPaid) titles << kOrders;
  if (showDownload) titles << Translation::tr(QStringLiteral("historyTitle")) << kDownloads;
  titles << Translation::tr(QStringLiteral("drawingBoard")) << Translation::tr(QStringLiteral("settingTitle"));
  return titles;
}

UserMenu::UserMenu(bool ifPaid, bool showDownload, QWidget* parent) : QWidget(parent), ifPaid_(ifPaid) {
  setObjectName(QStringLiteral("UserMenu"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#UserMenu { background: white; border-radius: 8px; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 4, 0, 4);
  column->setSpacing(0);
  const QString history = Translation::tr(QStringLiteral("historyTitle"));
  const QString board = Translation::tr(QStringLiteral("drawingBoard"));
  for (const QString& title : entries(ifPaid, showDownload)) {
    const QString icon = title == kOrders      ? QStringLiteral("description")
                         : title == history    ? QStringLiteral("history")
                         : title == kDownloads ? QStringLiteral("download")
                         : title == board      ? QStringLiteral("menu_book")
                                               : QStringLiteral("settings");
    if (!rows_.isEmpty()) column->addWidget(MyDivider::VERTICAL_COMMONTS(this));
    auto* row = new StoreRow(
        title, [this, title] { open(title); }, icon, nullptr, this);
    column->addWidget(row);
    rows_ << row;
  }
}

QStringList UserMenu::titles() const {
  QStringList titles;
  for (QWidget* row : rows_) titles << row->property("rowTitle").toString();
  return titles;
}

QWidget* UserMenu::row(const QString& title) const {
  for (QWidget* row : rows_)
    if (row->property("rowTitle").toString() == title) return row;
  return nullptr;
}

void UserMenu::open(const QString& title) {
  if (title == kOrders) {
    pushMenuPage(this, QStringLiteral("PaymentOrderWidget"), ordersPage());
  } else if (title == Translation::tr(QStringLiteral("historyTitle"))) {
    pushMenuPage(this, QStringLiteral("HistoryPageWidget"), historyPage());
  } else if (title == kDownloads) {
    StoreOpeners::openDownloadRecords(this);
  } else if (title == Translation::tr(QStringLiteral("drawingBoard"))) {
    pushMenuPage(this, QStringLiteral("CanvasWithGesture"), [] { return new CanvasWithGesture; });
  } else {
    const bool ifPaid = ifPaid_;
    pushMenuPage(this, QStringLiteral("Settings"), [ifPaid] { return new Settings(ifPaid); });
  }
}
