/*
 * Shows the local shelf as a grid: an import tile first, then a tile per entry of the controller's
 * list. Tiles are snapshots, so a change goes into the controller's list and comes back as
 * localBooksChanged, which makes the page build its tiles anew. Import progress takes the same
 * way: the handler edits the matching entries and then asks the controller to notify.
 */
#include "pages/local/local_book_page.h"

#include "common/utils/tools/detached.h"
#include "common/widgets/back_app_bar.h"
#include "common/widgets/material_icon.h"
#include "pages/download/widgets/offline_grid.h"
#include "pages/download/widgets/tap_widget.h"
#include "pages/download/widgets/white_page.h"
#include "pages/local/import_ctrl.h"
#include "pages/local/local_page_item.h"
#include "pages/local/localbook_controller.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Tile 0: "导入" and what may be imported.
class ImportTile : public TapWidget {
 public:
  explicit ImportTile(std::function<void()> tap, QWidget* parent = nullptr) : TapWidget(std::move(tap), parent) {
    setObjectName(QStringLiteral("importTile"));
    // A child widget does not fill its own background by default, so without this the Window
    // colour set below would not show.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xF2F2F2));
    setPalette(p);
    auto* column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    auto* icon = new QLabel(QStringLiteral("add"), this);
    icon->setFont(MaterialIcon::font(40));
    icon->setStyleSheet(QStringLiteral("color:#2196F3;"));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* title = new QLabel(QStringLiteral("导入"), this);
    title->setStyleSheet(QStringLiteral("color:#2196F3;font-size:16px;"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    for (const QString& line :
         {QStringLiteral("电子书(txt)"), QStringLiteral("漫画(pdf,epub)"), QStringLiteral("音乐(mp3)")}) {
      auto* label = new QLabel(line, this);
      label->setStyleSheet(QStringLiteral("color:#666666;font-size:11px;"));
      label->setAlignment(Qt::AlignCenter);
      column->addWidget(label);
    }
  }
};

}  // namespace

LocalBookPage::LocalBookPage(LocalbookController& controller, ImportPageConfig importPageConfig, QWidget* parent)
    : QWidget(parent), importPageConfig_(std::move(importPageConfig)), controller_(&controller) {
  setObjectName(QStringLiteral("LocalBookPage"));

  auto* column = whitePageColumn(this);
  auto* bar = new BackAppBar(QStringLiteral("导入"), this);
  bar->setBackShown(false);  // a tab of the shell
  column->addWidget(bar);
  grid_ = new OfflineGrid(200, 6, 6, 0.75);
  column->addWidget(grid_->inScrollArea(QMargins(6, 6, 6, 6), this), 1);

  // Connected before the first load, whose result reaches the grid through this signal.
  connect(controller_, &LocalbookController::localBooksChanged, this, [this] { rebuild(); });
  connect(ImportCtrl::getInstance().stream(), &ProgressStream::progress, this,
          [this](const ResourceProgress& progress) {
            if (!controller_) return;
            bool changed = false;
            for (LocalbookVO& entry : controller_->localBooks()) {
              if (entry.book.bookId != progress.chapter.bookId) continue;
              // Any status but running counts as finished here, a failure included, which takes
              // the veil off the tile.
              entry.finished = progress.chapter.status != DownloadStatus::running;
              // A missing or zero size becomes 1.0, so the division below is defined. With
              // completedSize 50 and size 200 the mask is 1 - 50 / 200 = 0.75, the share still to
              // come.
              const double size = progress.chapter.size.value_or(0) == 0 ? 1.0 : double(*progress.chapter.size);
              entry.importMask = 1.0 - double(progress.chapter.completedSize.value_or(0)) / size;
              if (entry.book.bookCover.value_or(QString()).isEmpty())
                entry.book.bookCover = progress.chapter.chapterCover;
              changed = true;
            }
            // Told once after the loop, as the notification runs rebuild() over the same list.
            if (changed) controller_->notifyChanged();
          });
  // Puts the import tile up without waiting for the database. It also shows a list the controller
  // already holds, since loadData() then reads nothing and emits no signal.
  rebuild();
  detached(controller_->loadData(), QStringLiteral("local shelf"));
}

void LocalBookPage::rebuild() {
  if (!controller_) return;
  QList<QWidget*> tiles;
  tiles << new ImportTile([this] {
    if (controller_) detached(controller_->importBook4PickFiles(importPageConfig_), QStringLiteral("import"));
  });
  for (const LocalbookVO& entry : controller_->localBooks())
    tiles << new LocalPageItem(entry, importPageConfig_, controller_);
  grid_->setTiles(std::move(tiles));
}
