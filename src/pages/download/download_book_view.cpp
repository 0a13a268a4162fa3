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

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace {
class BookRow : public QWidget {
 public:
  BookRow(std::function<void()> tap, QWidget* parent) : QWidget(parent), tap_(std::move(tap)) {}

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && tap_) tap_();
  }

 private:
  std::function<void()> tap_;
};
}  // namespace

DownloadBookView::DownloadBookView(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new OfflineAppBar(QStringLiteral("下载记录"), true, this);
  editButton_ = bar->addAction(QStringLiteral("edit"));
  connect(editButton_, &QToolButton::clicked, this, [this] { setEditMode(editMode_ == 0 ? 1 : 0); });
  auto* refresh = bar->addAction(QStringLiteral("refresh"));
  connect(refresh, &QToolButton::clicked, this, [this] { reload(); });
  column->addWidget(bar);
  ring_ = new CircularProgress(this);
  column->addWidget(ring_, 1, Qt::AlignCenter);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  auto* content = new QWidget(scroll_);
  rows_ = new QVBoxLayout(content);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
  scroll_->setWidget(content);
  scroll_->hide();
  column->addWidget(scroll_, 1);
  strip_ = new QWidget(this);
  auto* stripRow = new QHBoxLayout(strip_);
  selectButton_ = new QPushButton(QStringLiteral("全选"), strip_);
  auto* remove = new QPushButton(QStringLiteral("删除"), strip_);
  connect(selectButton_, &QPushButton::clicked, this, [this] { selectAll(!allSelected_); });
  connect(remove, &QPushButton::clicked, this, [this] { deleteSelected(); });
  stripRow->addWidget(selectButton_);
  stripRow->addStretch();
  stripRow->addWidget(remove);
  strip_->hide();
  column->addWidget(strip_);
  reload();
}

void DownloadBookView::reload() {
  auto load = [](QPointer<DownloadBookView> view) -> QCoro::Task<> {
    QList<DownlodBookViewModle> books = co_await view->loadData();
    if (!view) co_return;
    view->books_ = std::move(books);
    view->ring_->hide();
    view->scroll_->show();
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

void DownloadBookView::setEditMode(int mode) {
  editMode_ = mode;
  MaterialIcon::applyTo(editButton_, mode == 0 ? QStringLiteral("edit") : QStringLiteral("close"), 22);
  strip_->setVisible(mode == 1);
  rebuild();
}

void DownloadBookView::selectAll(bool all) {
  for (auto& book : books_) book.selected = all;
  allSelected_ = all;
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
  allSelected_ = false;
  rebuild();
}

void DownloadBookView::rebuild() {
  while (QLayoutItem* item = rows_->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  selectButton_->setText(allSelected_ ? QStringLiteral("取消") : QStringLiteral("全选"));
  QWidget* content = rows_->parentWidget();
  for (int i = 0; i < books_.size(); ++i) {
    const DownlodBookViewModle model = books_[i];
    auto* row = new BookRow(
        [this, model] {
          if (editMode_ != 0) return;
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
    if (editMode_ == 1) {
      auto* check = new QCheckBox(row);
      check->setChecked(model.selected);
      connect(check, &QCheckBox::toggled, this, [this, i](bool on) {
        if (i >= books_.size()) return;
        books_[i].selected = on;
        allSelected_ = std::all_of(books_.begin(), books_.end(), [](const auto& b) { return b.selected; });
        selectButton_->setText(allSelected_ ? QStringLiteral("取消") : QStringLiteral("全选"));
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
    rows_->addWidget(row);
  }
  rows_->addStretch();
}
