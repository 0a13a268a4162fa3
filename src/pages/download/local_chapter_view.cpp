#include "pages/download/local_chapter_view.h"

#include "common/extension/new_pull_ordinary_refresh_widget.h"
#include "common/extension/new_pull_refresher_ordinary_controller.h"
#include "common/services/details_service.h"
#include "common/utils/tools/detached.h"
#include "common/widgets/circular_progress.h"
#include "common/widgets/elided_label.h"
#include "common/widgets/material_icon.h"
#include "data/service/database/database_service.h"
#include "pages/download/download_ctrl.h"
#include "platform/file_utils.h"
#include "platform/navigator.h"
#include "platform/services.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace {

QLabel* plainRowLabel(const QString& text, int pixelSize, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  label->setFont(font);
  return label;
}

// One line of the row's text, cut with "…" to the width the row gives it; the whole
// text is its tool tip.
ElidedLabel* rowLine(const QString& text, int pixelSize, QWidget* parent) {
  auto* label = new ElidedLabel(text, parent);
  QFont f = label->font();
  f.setPixelSize(pixelSize);
  label->setFont(f);
  label->setToolTip(text);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  return label;
}

}  // namespace

LocalChapterView::LocalChapterView(QString bookId, QString title, ProgressStream* stream, DeleteAction deleteAction,
                                   QWidget* parent)
    : RecordsFrame(title, parent), bookId_(std::move(bookId)), deleteAction_(std::move(deleteAction)) {
  // Loaded once; rows change afterwards only by the engine's progress.
  controller_ = wholeListController<LocalChapterViewModde>(this);
  connect(controller_->items(), &NewPullDataChangeNotifier::rowsReset, this, &LocalChapterView::loaded);
  list_ = new NewPullOrdinaryRefreshWidget(
      controller_,
      NewPullRows::list<LocalChapterViewModde>(
          controller_->items(),
          [this](const LocalChapterViewModde& record, QWidget* parent) { return row(record, parent); },
          [this](const LocalChapterViewModde& record, int) {
            if (editMode() == 0) openChapter(record.chatper);
          },
          kRowHeight),
      false, true, this);
  setList(list_);
  if (stream) {
    connect(stream, &ProgressStream::progress, this, [this](const ResourceProgress& progress) {
      if (progress.chapter.bookId == bookId_) apply(progress.chapter);
    });
  }
}

LocalChapterView::~LocalChapterView() { controller_->dispose(); }

void LocalChapterView::open(QWidget* from, QString bookId, QString title, ProgressStream* stream,
                            DeleteAction deleteAction, std::function<void()> closed) {
  platform::Navigator* navigator = platform::Navigator::of(from);
  if (!navigator) navigator = platform::Navigator::root();
  if (!navigator) return;
  platform::RoutePage page;
  page.page = [=](const platform::Route&) { return new LocalChapterView(bookId, title, stream, deleteAction); };
  const platform::RouteResult result = navigator->push(std::move(page));
  if (!closed) return;
  auto waiting = [](platform::RouteResult result, std::function<void()> closed) -> QCoro::Task<> {
    co_await result;
    closed();
  };
  detached(waiting(result, std::move(closed)), QStringLiteral("chapter records"));
}

QCoro::Task<QList<LocalChapterViewModde>> LocalChapterView::loadData() {
  LocalChatper ofBook{.bookId = bookId_};
  std::vector<LocalChatper> rows = co_await DatabaseService::selectList(std::move(ofBook));
  std::stable_sort(rows.begin(), rows.end(), [](const LocalChatper& a, const LocalChatper& b) {
    return a.sort.value_or(1) < b.sort.value_or(1);
  });
  QList<LocalChapterViewModde> records;
  for (LocalChatper& row : rows) records << LocalChapterViewModde{std::move(row), false};
  co_return records;
}

QString LocalChapterView::rowName(const LocalChatper& row) {
  // Downloaded and imported chapters alike are known by their place in the book.
  return QStringLiteral("第") + QString::number(row.sort.value_or(1)) + QStringLiteral("章");
}

QString LocalChapterView::sizesOf(const LocalChatper& row) {
  const QString done = FileUtils::formatSize(double(row.completedSize.value_or(0)));
  if (row.status == DownloadStatus::done) return QStringLiteral("  ") + done;
  return QStringLiteral("  ") + done + QStringLiteral(" / ") + FileUtils::formatSize(double(row.size.value_or(0)));
}

QString LocalChapterView::buildTitle(const LocalChatper& row) { return rowName(row) + sizesOf(row); }

QString LocalChapterView::failureOf(const LocalChatper& row) {
  return row.status == DownloadStatus::failed ? row.failure.value_or(QString()) : QString();
}

QString LocalChapterView::statusText(std::optional<DownloadStatus> status) {
  switch (status.value_or(DownloadStatus::cancelled)) {
    case DownloadStatus::waiting:
      return QStringLiteral("等待中");
    case DownloadStatus::running:
      return QStringLiteral("加载中");
    case DownloadStatus::networkError:
      return QStringLiteral("网络异常");
    case DownloadStatus::done:
      return QStringLiteral("完成");
    case DownloadStatus::failed:
      return QStringLiteral("异常");
    default:
      return QString();
  }
}

double LocalChapterView::progressOf(const LocalChatper& row) {
  if (row.status == DownloadStatus::done) return 1.0;
  const double size = row.size.value_or(0) == 0 ? 1.0 : double(*row.size);
  return std::clamp(double(row.completedSize.value_or(0)) / size, 0.0, 1.0);
}

bool LocalChapterView::canRetry(const LocalChatper& row) {
  // An imported chapter cannot be fetched again: its source file is not kept.
  if (row.bookId.value_or(QString()).startsWith(QLatin1String("i_book_"))) return false;
  return hasFailed(row.status);
}

const QList<LocalChapterViewModde>& LocalChapterView::records() const { return controller_->items()->list(); }

void LocalChapterView::selectAll(bool all) {
  NewPullItems<LocalChapterViewModde>* items = controller_->items();
  for (int i = 0; i < items->size(); ++i) items->update(i, [all](LocalChapterViewModde& item) { item.selected = all; });
  showAllSelected(all);
}

void LocalChapterView::deleteSelected() {
  NewPullItems<LocalChapterViewModde>* items = controller_->items();
  QList<LocalChapterViewModde> chosen;
  for (const auto& record : items->list())
    if (record.selected) chosen << record;
  if (chosen.isEmpty()) return;
  if (deleteAction_) deleteAction_(chosen);
  for (int i = items->size() - 1; i >= 0; --i)
    if (items->at(i).selected) items->removeAt(i);
  showAllSelected(false);
  controller_->showSuccess(items->size(), Refresh::pull);
}

void LocalChapterView::apply(const LocalChatper& progress) {
  NewPullItems<LocalChapterViewModde>* items = controller_->items();
  for (int i = 0; i < items->size(); ++i) {
    if (items->at(i).chatper.chapterId != progress.chapterId) continue;
    // Only that row is made again.
    items->update(i, [&progress](LocalChapterViewModde& record) {
      record.chatper.num = progress.num;
      record.chatper.status = progress.status;
      record.chatper.size = progress.size;
      record.chatper.completedNum = progress.completedNum;
      record.chatper.completedSize = progress.completedSize;
      record.chatper.failure = progress.failure;
    });
  }
}

void LocalChapterView::rebuild() { controller_->refresh(); }

void LocalChapterView::openChapter(const LocalChatper& row) {
  auto opening = [](QString bookId, QString chapterId) -> QCoro::Task<> {
    auto* details = platform::Services::tryFind<DetailsService>();
    if (!details) co_return;
    const std::optional<BookDetailResponse> book = co_await details->refreshBook(bookId);
    if (!book) co_return;
    details->jumpToReading(*book, ReadingJump{.chapterId = chapterId});
  };
  detached(opening(row.bookId.value_or(bookId_), row.chapterId.value_or(QString())), QStringLiteral("open chapter"));
}

QWidget* LocalChapterView::row(const LocalChapterViewModde& record, QWidget* parent) {
  const LocalChatper& row = record.chatper;
  auto* tile = new QWidget(parent);
  tile->setFixedHeight(kRowHeight);
  auto* line = new QHBoxLayout(tile);
  line->setContentsMargins(16, 8, 16, 8);
  if (editMode() == 1) {
    const QString chapterId = row.chapterId.value_or(QString());
    line->addWidget(recordCheckBox(record.selected, tile, [this, chapterId](bool on) {
      NewPullItems<LocalChapterViewModde>* items = controller_->items();
      for (int i = 0; i < items->size(); ++i)
        if (items->at(i).chatper.chapterId == chapterId)
          items->update(i, [on](LocalChapterViewModde& r) { r.selected = on; });
      showAllSelected(
          std::all_of(items->list().begin(), items->list().end(), [](const auto& r) { return r.selected; }));
    }));
  }
  auto* body = new QVBoxLayout;
  auto* top = new QHBoxLayout;
  auto* name = rowLine(rowName(row), 15, tile);
  name->setObjectName(QStringLiteral("name"));
  top->addWidget(name, 1);
  top->addWidget(plainRowLabel(sizesOf(row), 10, tile));
  auto* statusLabel = plainRowLabel(statusText(row.status), 13, tile);
  statusLabel->setObjectName(QStringLiteral("status"));
  top->addWidget(statusLabel);
  if (canRetry(row)) {
    auto* retry = new QPushButton(QStringLiteral("重试"), tile);
    retry->setObjectName(QStringLiteral("retry"));
    retry->setFlat(true);
    connect(retry, &QPushButton::clicked, this, [row] {
      auto chapter = std::make_shared<LocalChatper>(row);
      detached(DownloadCtrl::commitTask(DownloadTask{row.bookId.value_or(QString()), {chapter}}),
               QStringLiteral("retry"));
    });
    top->addWidget(retry);
  }
  body->addLayout(top);
  if (const QString why = failureOf(row); !why.isEmpty()) {
    auto* reason = rowLine(why, 11, tile);
    reason->setObjectName(QStringLiteral("reason"));
    reason->setStyleSheet(QStringLiteral("color:#E53935;"));
    body->addWidget(reason);
  }
  auto* bar = new QProgressBar(tile);
  bar->setRange(0, 1000);
  bar->setValue(int(progressOf(row) * 1000));
  bar->setTextVisible(false);
  bar->setFixedHeight(6);
  bar->setStyleSheet(
      QStringLiteral("QProgressBar{background:#C8E6C9;border:none;border-radius:3px;}"
                     "QProgressBar::chunk{background:#4CAF50;border-radius:3px;}"));
  body->addWidget(bar);
  line->addLayout(body, 1);
  return tile;
}
