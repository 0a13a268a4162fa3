#include "pages/download/download_book_view.h"

#include "common/extension/new_pull_ordinary_refresh_widget.h"
#include "common/extension/new_pull_refresher_ordinary_controller.h"
#include "common/utils/tools/detached.h"
#include "common/widgets/elided_label.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/p_network_image.h"
#include "data/repositories/chapter_repository.h"
#include "data/service/database/database_service.h"
#include "pages/download/download_ctrl.h"
#include "pages/download/local_chapter_view.h"
#include "pages/download/widgets/white_page.h"
#include "platform/file_utils.h"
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
  controller_ = wholeListController<DownlodBookViewModle>(this);
  connect(controller_->items(), &NewPullDataChangeNotifier::rowsReset, this, &DownloadBookView::loaded);
  list_ = new NewPullOrdinaryRefreshWidget(
      controller_,
      NewPullRows::list<DownlodBookViewModle>(
          controller_->items(), [this](const DownlodBookViewModle& m, QWidget* parent) { return row(m, parent); },
          [this](const DownlodBookViewModle& m, int) {
            if (editMode() == 0) openBook(m);
          },
          kRowHeight),
      true, true, this);
  setList(list_);
}

DownloadBookView::~DownloadBookView() { controller_->dispose(); }

void DownloadBookView::open(QWidget* context) {
  platform::Navigator* navigator = context ? platform::Navigator::of(context) : nullptr;
  if (!navigator) navigator = platform::Navigator::root();
  if (!navigator) return;
  platform::RoutePage page;
  page.page = [](const platform::Route&) { return new DownloadBookView; };
  navigator->push(std::move(page));
}

const QList<DownlodBookViewModle>& DownloadBookView::books() const { return controller_->items()->list(); }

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
  NewPullItems<DownlodBookViewModle>* items = controller_->items();
  for (int i = 0; i < items->size(); ++i) items->update(i, [all](DownlodBookViewModle& item) { item.selected = all; });
  showAllSelected(all);
}

void DownloadBookView::deleteSelected() {
  NewPullItems<DownlodBookViewModle>* items = controller_->items();
  bool any = false;
  for (int i = items->size() - 1; i >= 0; --i) {
    if (!items->at(i).selected) continue;
    any = true;
    detached(DownloadCtrl::getInstance().deleteBook(items->at(i).book.bookId.value_or(QString())),
             QStringLiteral("delete book"));
    items->removeAt(i);
  }
  if (!any) return;
  showAllSelected(false);
  controller_->showSuccess(items->size(), Refresh::pull);
}

void DownloadBookView::rebuild() { controller_->refresh(); }

void DownloadBookView::openBook(const DownlodBookViewModle& model) {
  const QString bookId = model.book.bookId.value_or(QString());
  LocalChapterView::open(
      this, bookId, model.book.bookName.value_or(QString()), DownloadCtrl::getInstance().stream(),
      [](const QList<LocalChapterViewModde>& chosen) {
        for (const auto& record : chosen)
          detached(DownloadCtrl::getInstance().deleteChapter(record.chatper.bookId.value_or(QString()),
                                                             record.chatper.chapterId.value_or(QString())),
                   QStringLiteral("delete chapter"));
      });
}

QWidget* DownloadBookView::row(const DownlodBookViewModle& model, QWidget* parent) {
  auto* row = new QWidget(parent);
  row->setFixedHeight(kRowHeight);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(16, 10, 16, 10);
  if (editMode() == 1) {
    const QString bookId = model.book.bookId.value_or(QString());
    line->addWidget(recordCheckBox(model.selected, row, [this, bookId](bool on) {
      NewPullItems<DownlodBookViewModle>* items = controller_->items();
      for (int i = 0; i < items->size(); ++i) {
        if (items->at(i).book.bookId.value_or(QString()) == bookId)
          items->update(i, [on](DownlodBookViewModle& book) { book.selected = on; });
      }
      showAllSelected(
          std::all_of(items->list().begin(), items->list().end(), [](const auto& b) { return b.selected; }));
    }));
  }
  auto* cover = new PNetworkImage(model.book.bookCover.value_or(QString()), row, PNetworkImage::Fallback::brokenImage);
  cover->setObjectName(QStringLiteral("RecordCover"));
  cover->setFixedSize(110, 130);
  line->addWidget(cover);
  auto* texts = new QVBoxLayout;
  auto* title = new ElidedLabel(buildTitle(model), row);
  QFont big = title->font();
  big.setPixelSize(18);
  big.setBold(true);
  title->setFont(big);
  auto* sub = new ElidedLabel(buildSubTitle(model), row);
  QFont small = sub->font();
  small.setPixelSize(12);
  sub->setFont(small);
  texts->addStretch();
  texts->addWidget(title);
  texts->addWidget(sub);
  texts->addStretch();
  line->addLayout(texts, 1);
  return row;
}
