/*
 * Builds the shelf tab: a title bar above a paging grid of the collected books. The list
 * controller obtains its pages through getGrid(), and the grid shows the controller's items. A
 * change of the login state starts a refresh on the same controller, so the widgets are not built
 * anew.
 */
#include "pages/shelf/shelf_page.h"

#include "common/extension/new_pull_ordinary_refresh_widget.h"
#include "common/extension/new_pull_refresher_ordinary_controller.h"
#include "common/services/collection_service.h"
#include "common/services/user_service.h"
#include "common/values/i18n/translation.h"
#include "common/widgets/book_card_grid.h"

#include <QLabel>
#include <QVBoxLayout>

ShelfPage::ShelfPage(CollectionService& collection, UserService& user, QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new QLabel(this);
  Translation::showText(bar, QStringLiteral("homeBookshelf"));
  bar->setObjectName(QStringLiteral("AppBar"));
  bar->setAttribute(Qt::WA_StyledBackground);
  bar->setAlignment(Qt::AlignCenter);
  bar->setFixedHeight(56);
  QFont f = bar->font();
  f.setPixelSize(20);
  f.setWeight(QFont::Medium);
  bar->setFont(f);
  column->addWidget(bar);
  // The page loader holds on to `collection` by reference after the constructor has returned, so
  // the service must outlive the controller.
  controller_ =
      new NewPullListController<ClassPage>([&collection](int page) { return getGrid(collection, page); }, this);
  // Page 1 loads whenever the tab's page is made.
  list_ = new NewPullOrdinaryRefreshWidget(controller_, BookCardGrid::builder(controller_->items(), kAspectRatio), true,
                                           true, this);
  column->addWidget(list_, 1);
  // Signing in or out changes which of the collected books can be shown: page 1 loads again.
  connect(&user.rxIsLogin(), &platform::ObservableBase::changed, this,
          [this] { QCoro::connect(controller_->onLoadRefresh(), this, [] {}); });
}

// Being static, it touches no member of the page. A result always holds a list, perhaps an empty
// one; a failed request leaves as an exception, not as nullopt.
QCoro::Task<std::optional<QList<ClassPage>>> ShelfPage::getGrid(CollectionService& collection, int pageNum) {
  CollectsRequest request{.pageSize = kPageSize, .pageNum = pageNum};
  const ClassPageResponse page = co_await collection.collects(std::move(request));
  QList<ClassPage> cards = page.list;
  co_return cards;
}
