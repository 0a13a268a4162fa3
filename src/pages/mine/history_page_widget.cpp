/*
 * Shows the history as a pull-to-refresh grid of book covers. The controller asks the repository
 * for a page, shown() filters the answer, and the grid builds one cell for each book in the
 * controller's item list. The controller and the list widget work on that same item list, which
 * the destructor empties before either of them goes.
 */
#include "pages/mine/history_page_widget.h"

#include "common/extension/new_pull_ordinary_refresh_widget.h"
#include "common/extension/new_pull_refresher_ordinary_controller.h"
#include "common/utils/tools/custom_sliver_grid_delegate.h"
#include "common/values/i18n/translation.h"
#include "common/widgets/back_app_bar.h"
#include "common/widgets/open_container_wrapper.h"
#include "data/repositories/history_repository.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

// Keeps the order and drops books that lack an id or a cover, so a page can hold fewer books than
// were requested. Only presence is checked: an empty text still passes.
QList<ClassPage> HistoryPageWidget::shown(const QList<ClassPage>& page) {
  QList<ClassPage> kept;
  for (const ClassPage& book : page)
    if (book.bookId && book.cover) kept << book;
  return kept;
}

HistoryPageWidget::HistoryPageWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("HistoryPageWidget"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#HistoryPageWidget { background: white; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new BackAppBar(QString(), this);
  Translation::showText(bar->titleLabel(), QStringLiteral("historyTitle"));
  column->addWidget(bar);
  // The loader captures nothing and takes the page number by value, so the coroutine does not
  // depend on the widget or the closure after it suspends. It returns a list even when no book is
  // left, never an empty optional.
  controller_ = new NewPullListController<ClassPage>(
      [](int page) -> QCoro::Task<std::optional<QList<ClassPage>>> {
        // Built apart: GCC 12 destroys a braced argument of a co_await twice.
        HistoryRequest request{.pageSize = kPageSize, .pageNum = page};
        const ClassPageResponse answer = co_await HistoryRepository::history(std::move(request));
        co_return shown(answer.list);
      },
      this);
  // The window's width decides the columns, as the screen's does on a phone.
  const double width = parent ? parent->window()->width() : 375;
  auto delegate = std::make_shared<CustomSliverGridDelegate>(width, 10, 10, 0.7, 200);
  list_ =
      new NewPullOrdinaryRefreshWidget(controller_,
                                       NewPullRows::grid<ClassPage>(
                                           controller_->items(),
                                           [](const ClassPage& book, QWidget* parent) -> QWidget* {
                                             // The fallbacks for id and cover are not reached for
                                             // books that came through shown(), which has already
                                             // required both.
                                             return new OpenContainerWrapper({.bookId = book.bookId.value_or(QString()),
                                                                              .cover = book.cover.value_or(QString()),
                                                                              .bookType = book.bookType,
                                                                              .title = book.title,
                                                                              .updateTo = book.updateTo,
                                                                              .bookStatus = book.bookStatus},
                                                                             parent);
                                           },
                                           {}, delegate, QMarginsF(2, 2, 2, 15)),
                                       true, true, this);
  column->addWidget(list_, 1);
}

// Runs before QWidget's destructor deletes the children, so the items are cleared while the
// controller and the grid still exist.
HistoryPageWidget::~HistoryPageWidget() { controller_->items()->clear(); }
