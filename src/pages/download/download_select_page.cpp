/*
 * Shows the controller's entries as tiles and turns taps into selections. The selection lives in
 * the entries themselves; the page keeps only the sort direction and two derived values, the size
 * estimate and the select-all flag. A change to the selection therefore runs in a fixed order:
 * change the entries, recompute both values, then redraw(), which builds new tiles and passes the
 * values to the bar. Engine progress takes a shorter path, through the controller's applyProgress
 * straight to redraw().
 */
#include "pages/download/download_select_page.h"

#include "common/services/details_service.h"
#include "common/utils/tools/detached.h"
#include "common/widgets/back_app_bar.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/rotating_widget.h"
#include "common/widgets/shake_animation.h"
#include "pages/download/download_botton.h"
#include "pages/download/download_controller.h"
#include "pages/download/download_ctrl.h"
#include "pages/download/local_chapter_view.h"
#include "pages/download/widgets/offline_grid.h"
#include "pages/download/widgets/white_page.h"
#include "platform/file_utils.h"
#include "platform/services.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>

// Copies what it paints out of the entry, so a tile does not follow later changes; redraw()
// replaces it instead. A chapter without a sort number shows 1.
DownloadSelectItem::DownloadSelectItem(const DownloadChapterViewModde& entry, std::function<void()> tap,
                                       QWidget* parent)
    : TapWidget(std::move(tap), parent),
      selected_(entry.selected),
      sort_(entry.chapter.sort.value_or(1)),
      mark_(markOf(entry)),
      progress_(entry.local ? LocalChapterView::progressOf(*entry.local) : 0) {}

// The row's status wins over the lock, so a finished chapter that is locked shows "done". Without
// a row the status is empty, equals none of the values, and the lock decides.
QString DownloadSelectItem::markOf(const DownloadChapterViewModde& entry) {
  const std::optional<DownloadStatus> status = entry.local ? entry.local->status : std::nullopt;
  if (status == DownloadStatus::running) return QStringLiteral("progress");
  if (status == DownloadStatus::waiting) return QStringLiteral("waiting");
  if (status == DownloadStatus::done) return QStringLiteral("done");
  if (hasFailed(status)) return QStringLiteral("error");
  if (isLocked(entry.chapter.lockIconStatus)) return QStringLiteral("lock");
  return QString();
}

void DownloadSelectItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(selected_ ? QColor(0x4CAF50) : QColor(0xEEEEEE));
  painter.drawRoundedRect(QRectF(rect()), 6, 6);
  QFont font = painter.font();
  font.setPixelSize(16);
  painter.setFont(font);
  painter.setPen(selected_ ? Qt::white : QColor(0x333333));
  painter.drawText(rect(), Qt::AlignCenter, QString::number(sort_));
  const QRectF corner(width() - 18, 2, 16, 16);
  const QColor green(0x4CAF50), orange(0xFF9800);
  if (mark_ == QLatin1String("progress")) {
    painter.setPen(QPen(QColor(0xC8E6C9), 2));
    painter.drawEllipse(corner.adjusted(2, 2, -2, -2));
    painter.setPen(QPen(green, 2));
    // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock. The arc
    // starts at the top (90 * 16) and the minus sign makes it run clockwise: progress 0.25 sweeps
    // -1440, a quarter turn.
    painter.drawArc(corner.adjusted(2, 2, -2, -2), 90 * 16, -int(progress_ * 360 * 16));
  } else if (mark_ == QLatin1String("waiting")) {
    MaterialIcon::paint(painter, corner, QStringLiteral("download"), green, 14);
  } else if (mark_ == QLatin1String("done")) {
    MaterialIcon::paint(painter, corner, QStringLiteral("download_done"), green, 14);
  } else if (mark_ == QLatin1String("error")) {
    MaterialIcon::paint(painter, corner, QStringLiteral("error"), orange, 14);
  } else if (mark_ == QLatin1String("lock")) {
    // The lock sits in the bottom right corner, the other marks in the top right one.
    MaterialIcon::paint(painter, QRectF(width() - 18, height() - 18, 16, 16), QStringLiteral("lock"), QColor(0x9E9E9E),
                        14);
  }
}

// The label, grid and bar must exist before the first redraw(), which writes to all three.
// loadData() comes last, when `updated` is already connected, so its result cannot be missed.
DownloadSelectPage::DownloadSelectPage(DownloadController* controller, UserService& users, PurchaseService& purchases,
                                       QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("DownloadSelectPage"));
  auto* column = whitePageColumn(this);
  auto* appBar = new BackAppBar(QStringLiteral("选择下载章节"), this);
  auto* records = new QToolButton;
  MaterialIcon::applyTo(records, QStringLiteral("download_for_offline"), 22);
  records->setObjectName(QStringLiteral("records"));
  appBar->addAction(new ShakeAnimation(records, &shake_, 3, 1000, appBar));
  connect(records, &QToolButton::clicked, this, [this] {
    if (!controller_) return;
    const QString bookId = controller_->book().bookId.value_or(QString());
    LocalChapterView::open(
        this, bookId, controller_->book().title.value_or(QString()), DownloadCtrl::getInstance().stream(),
        [](const QList<LocalChapterViewModde>& chosen) {
          // Each deletion runs on its own and is not waited for.
          for (const auto& record : chosen)
            detached(DownloadCtrl::getInstance().deleteChapter(record.chatper.bookId.value_or(QString()),
                                                               record.chatper.chapterId.value_or(QString())),
                     QStringLiteral("delete chapter"));
        },
        [self = QPointer<DownloadSelectPage>(this)] {
          // The page may be gone by the time this runs, so it holds a guarded pointer instead of
          // relying on `this`.
          if (self && self->controller_) detached(self->controller_->loadData(), QStringLiteral("download page"));
        });
  });
  column->addWidget(appBar);

  auto* strip = new QWidget(this);
  strip->setFixedHeight(33);
  auto* stripRow = new QHBoxLayout(strip);
  stripRow->setContentsMargins(15, 0, 4, 0);
  count_ = new QLabel(strip);
  count_->setTextFormat(Qt::PlainText);
  stripRow->addWidget(count_);
  stripRow->addStretch();
  auto* sortButton = new QToolButton;
  MaterialIcon::applyTo(sortButton, QStringLiteral("sort"), 20);
  sortButton->setObjectName(QStringLiteral("sort"));
  stripRow->addWidget(new RotatingWidget(sortButton, 1, strip));
  connect(sortButton, &QToolButton::clicked, this, [this] { toggleSort(); });
  column->addWidget(strip);

  grid_ = new OfflineGrid(80, 15, 15, 1.6);
  column->addWidget(grid_->inScrollArea(QMargins(15, 8, 15, 8), this), 1);

  bar_ = new DownloadBotton(
      controller, users, purchases, &shake_, [this] { onSelectAll(); }, [this] { onCancelAll(); }, this);
  column->addWidget(bar_);

  if (controller_) {
    // The new entries may differ in size and selection, so both derived values are computed before
    // redraw() hands them to the bar.
    connect(controller_, &DownloadController::updated, this, [this] {
      calcSelectSize();
      selectAll_ = isCanSelectAll();
      redraw();
    });
  }
  // The stream carries the chapters of every book; onProgress drops those of other books.
  connect(DownloadCtrl::getInstance().stream(), &ProgressStream::progress, this,
          [this](const ResourceProgress& progress) { onProgress(progress.chapter); });
  redraw();
  if (controller_) detached(controller_->loadData(), QStringLiteral("download page"));
}

// Maps a tile's position to an entry index. With 5 entries and sortFlag_ 0, position 1 gives |0 -
// 1| = 1; with sortFlag_ 1 it gives |4 - 1| = 3, the reversed order. The position must lie between
// 0 and count - 1.
int DownloadSelectPage::getI(int position) const {
  const int count = controller_ ? int(controller_->entries().size()) : 0;
  return std::abs(sortFlag_ * (count - 1) - position);
}

void DownloadSelectPage::toggleSort() {
  sortFlag_ = sortFlag_ == 0 ? 1 : 0;
  redraw();
}

// Answers true only when the selection changed, which tells tapEntry whether to redraw. A finished
// chapter is opened for reading instead of being selected, and an index out of range is ignored.
bool DownloadSelectPage::onSelect(int index) {
  if (!controller_ || index < 0 || index >= controller_->entries().size()) return false;
  DownloadChapterViewModde& entry = controller_->entries()[index];
  if (entry.local && entry.local->status == DownloadStatus::done) {
    // Ids are passed as parameters because the coroutine outlives this call and must not refer to
    // `entry`, which a reload may replace.
    auto opening = [](QString bookId, QString chapterId) -> QCoro::Task<> {
      auto* details = platform::Services::tryFind<DetailsService>();
      if (!details) co_return;
      const std::optional<BookDetailResponse> book = co_await details->getBookPriorityCache(bookId);
      if (book) details->jumpToReading(*book, ReadingJump{.chapterId = chapterId});
    };
    detached(opening(controller_->book().bookId.value_or(QString()), entry.chapterId), QStringLiteral("open chapter"));
    return false;
  }
  // A chapter that is waiting or running cannot be toggled, so it is not queued twice.
  if (!entry.canSelect()) return false;
  entry.selected = !entry.selected;
  calcSelectSize();
  selectAll_ = isCanSelectAll();
  return true;
}

void DownloadSelectPage::tapEntry(int index) {
  if (onSelect(index)) redraw();
}

void DownloadSelectPage::onSelectAll() {
  if (!controller_) return;
  for (auto& entry : controller_->entries())
    if (entry.canSelect()) entry.selected = true;
  calcSelectSize();
  selectAll_ = isCanSelectAll();
  redraw();
}

void DownloadSelectPage::onCancelAll() {
  if (!controller_) return;
  // Clears every entry, including those that canSelect() would now refuse.
  for (auto& entry : controller_->entries()) entry.selected = false;
  calcSelectSize();
  selectAll_ = isCanSelectAll();
  redraw();
}

// True while some selectable entry is still unselected: with three selectable and two selected it
// is true, and after the third it turns false. It is also false when nothing can be selected, but
// true for an empty list.
bool DownloadSelectPage::isCanSelectAll() const {
  if (!controller_ || controller_->entries().isEmpty()) return true;
  return std::any_of(controller_->entries().begin(), controller_->entries().end(),
                     [](const DownloadChapterViewModde& e) { return !e.selected && e.canSelect(); });
}

void DownloadSelectPage::calcSelectSize() {
  double sum = 0;
  if (controller_)
    for (const auto& entry : controller_->entries())
      if (entry.selected) sum += double(entry.chapter.size.value_or(0));
  estimate_ = FileUtils::formatSize(sum);
}

void DownloadSelectPage::onProgress(const LocalChatper& chapter) {
  if (!controller_ || chapter.bookId != controller_->book().bookId) return;
  controller_->applyProgress(chapter);
  redraw();
}

void DownloadSelectPage::redraw() {
  const int count = controller_ ? int(controller_->entries().size()) : 0;
  count_->setText(QStringLiteral("共") + QString::number(count) + QStringLiteral("话"));
  QList<QWidget*> tiles;
  for (int position = 0; position < count; ++position) {
    const int index = getI(position);
    // The tap carries the entry's index, not the tile's position, so it reaches the right chapter
    // in either sort order.
    tiles << new DownloadSelectItem(controller_->entries()[index], [this, index] { tapEntry(index); });
  }
  grid_->setTiles(std::move(tiles));
  // Counted afresh from the entries on each redraw, so the bar's number cannot drift from the
  // selection.
  int selected = 0;
  if (controller_)
    for (const auto& entry : controller_->entries()) selected += entry.selected ? 1 : 0;
  bar_->setInputs(selectAll_, selected, estimate_);
}
