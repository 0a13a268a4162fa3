#include "pages/download/download_book_view.h"

#include "common/utils/tools/detached.h"
#include "common/utils/tools/file_utils.h"
#include "common/widgets/circular_progress.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/p_network_image.h"
#include "data/repositories/chapter_repository.h"
#include "data/service/database/database_service.h"
#include "pages/download/download_ctrl.h"
#include "pages/download/local_chapter_view.h"
#include "pages/download/widgets/offline_app_bar.h"
#include "pages/download/widgets/tap_widget.h"
#include "platform/navigator.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

DownloadBookView::DownloadBookView(QWidget* parent) : RecordsFrame(QStringLiteral("下载记录"), parent) {
  // Loads again, as the list's pull does.
  connect(appBar()->addAction(QStringLiteral("refresh")), &QToolButton::clicked, this, [this] { reload(); });
  reload();
}

void DownloadBookView::open(QWidget* context) {
  platform::Navigator* navigator = context ? platform::Navigator::of(context) : nullptr;
  if (!navigator) navigator = platform::Navigator::root();
  if (!navigator) return;
  platform::RoutePage page;
  page.page = [](const platform::Route&) { return new DownloadBookView; };
  navigator->push(std::move(page));
}

void DownloadBookView::reload() {
  auto load = [](QPointer<DownloadBookView> view) -> QCoro::Task<> {
    QList<DownlodBookViewModle> books = co_await view->loadData();
    if (!view) co_return;
    view->books_ = std::move(books);
    view->showRows();
    view->rebuild();
    emit view->loaded();
  };
  detached(load(QPointer<DownloadBookView>(this)), QStringLiteral("download records"));
}

QCoro::Task<QList<DownlodBookViewModle>> DownloadBookView::loadData() {
  LocalBook downloaded{.remote = 1};
  const std::vector<LocalBook> books = co_await DatabaseService::selectList(std::move(downloaded));
  QList<DownlodBookViewModle> models;
  for (const LocalBook& book : books) {
    std::optional<DownlodBookViewModle> model =
        co_await ChapterRepository::sumDownloadCountAndSize(book.bookId.value_or(QString()));
    if (!model) continue;
    model->book = book;
    models << *model;
  }
  co_return models;
}

QString DownloadBookView::buildTitle(const DownlodBookViewModle& model) {
  return model.book.bookName.value_or(QString());
}

QString DownloadBookView::buildSubTitle(const DownlodBookViewModle& model) {
  QString text = QStringLiteral("已缓存") + QString::number(model.count.value_or(0)) + QStringLiteral("章, ");
  const QString size = FileUtils::formatSize(double(model.size.value_or(0)));
  if (!size.isEmpty()) text += QStringLiteral("占用空间") + size;
  return text;
}

void DownloadBookView::selectAll(bool all) {
  for (auto& book : books_) book.selected = all;
  showAllSelected(all);
  rebuild();
}

void DownloadBookView::deleteSelected() {
  bool any = false;
  for (const auto& model : books_) {
    if (!model.selected) continue;
    any = true;
    detached(DownloadCtrl::getInstance().deleteBook(model.book.bookId.value_or(QString())),
             QStringLiteral("delete book"));
  }
  if (!any) return;
  books_.removeIf([](const DownlodBookViewModle& m) { return m.selected; });
  showAllSelected(false);
  rebuild();
}

void DownloadBookView::rebuild() {
  clearRows();
  QWidget* content = rowsParent();
  for (int i = 0; i < books_.size(); ++i) {
    const DownlodBookViewModle model = books_[i];
    auto* row = new TapWidget(
        [this, model] {
          if (editMode() != 0) return;
          const QString bookId = model.book.bookId.value_or(QString());
          LocalChapterView::open(
              this, bookId, model.book.bookName.value_or(QString()), DownloadCtrl::getInstance().stream(),
              [](const QList<LocalChapterViewModde>& chosen) {
                for (const auto& record : chosen)
                  detached(DownloadCtrl::getInstance().deleteChapter(record.chatper.bookId.value_or(QString()),
                                                                     record.chatper.chapterId.value_or(QString())),
                           QStringLiteral("delete chapter"));
              });
        },
        content);
    row->setFixedHeight(150);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 10, 16, 10);
    if (editMode() == 1) {
      auto* check = new QCheckBox(row);
      check->setChecked(model.selected);
      connect(check, &QCheckBox::toggled, this, [this, i](bool on) {
        if (i >= books_.size()) return;
        books_[i].selected = on;
        showAllSelected(std::all_of(books_.begin(), books_.end(), [](const auto& b) { return b.selected; }));
      });
      line->addWidget(check);
    }
    auto* cover = new PNetworkImage(model.book.bookCover.value_or(QString()), row);
    cover->setFixedSize(110, 130);
    line->addWidget(cover);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(buildTitle(model), row);
    title->setTextFormat(Qt::PlainText);
    QFont big = title->font();
    big.setPixelSize(18);
    big.setBold(true);
    title->setFont(big);
    auto* sub = new QLabel(buildSubTitle(model), row);
    sub->setTextFormat(Qt::PlainText);
    QFont small = sub->font();
    small.setPixelSize(12);
    sub->setFont(small);
    texts->addStretch();
    texts->addWidget(title);
    texts->addWidget(sub);
    texts->addStretch();
    line->addLayout(texts, 1);
    rowsLayout()->addWidget(row);
  }
  rowsLayout()->addStretch();
}
