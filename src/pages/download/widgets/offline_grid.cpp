/*
 * Places tiles by hand instead of through a Qt layout. The column count and cell sizes come from
 * the grid delegate, asked anew for the current width on each resize and each setTiles(). The
 * resulting height is set as the minimum height, which makes the surrounding scroll area scroll.
 */
#include "pages/download/widgets/offline_grid.h"

#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

OfflineGrid::OfflineGrid(double referenceTileWidth, double mainSpacing, double crossSpacing, double aspectRatio,
                         QWidget* parent)
    : QWidget(parent),
      reference_(referenceTileWidth),
      mainSpacing_(mainSpacing),
      crossSpacing_(crossSpacing),
      aspect_(aspectRatio) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

CustomSliverGridDelegate OfflineGrid::delegateFor(double width) const {
  const QWidget* top = window();
  // The delegate gets the window's width as the screen, while layoutFor() gets the grid's own
  // width.
  const double screen = top ? top->width() : width;
  return CustomSliverGridDelegate(screen, mainSpacing_, crossSpacing_, aspect_, reference_);
}

QScrollArea* OfflineGrid::inScrollArea(QMargins margins, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* content = new QWidget(scroll);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(margins);
  column->addWidget(this);
  // Takes the spare height, so a short grid stays at the top.
  column->addStretch();
  scroll->setWidget(content);
  return scroll;
}

platform::GridLayout OfflineGrid::layoutNow() const { return delegateFor(width()).layoutFor(width()); }

void OfflineGrid::setTiles(QList<QWidget*> tiles) {
  // Old tiles go through deleteLater(), so a tile from the current set must not be passed in
  // again.
  for (const QPointer<QWidget>& old : std::as_const(tiles_))
    if (old) old->deleteLater();
  tiles_.clear();
  for (QWidget* tile : tiles) {
    tile->setParent(this);
    // setParent() hides a widget, so each tile has to be shown again.
    tile->show();
    tiles_ << tile;
  }
  place();
  updateGeometry();
}

int OfflineGrid::heightForWidth(int width) const {
  const platform::GridLayout layout = delegateFor(width).layoutFor(width);
  // Rounds up: 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows.
  const int rows = (int(tiles_.size()) + layout.crossAxisCount - 1) / std::max(1, layout.crossAxisCount);
  if (rows == 0) return 0;
  // The last row adds its extent without spacing: 3 rows with stride 110 and extent 100 need 320.
  return int(std::ceil((rows - 1) * layout.mainAxisStride + layout.childMainAxisExtent));
}

QSize OfflineGrid::sizeHint() const { return {375, heightForWidth(375)}; }

void OfflineGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void OfflineGrid::place() {
  const platform::GridLayout layout = layoutNow();
  const int columns = std::max(1, layout.crossAxisCount);
  for (int i = 0; i < tiles_.size(); ++i) {
    // A tile destroyed elsewhere leaves its cell empty; the others keep their places.
    if (!tiles_[i]) continue;
    const int row = i / columns, column = i % columns;
    tiles_[i]->setGeometry(int(column * layout.crossAxisStride), int(row * layout.mainAxisStride),
                           int(layout.childCrossAxisExtent), int(layout.childMainAxisExtent));
  }
  setMinimumHeight(heightForWidth(width()));
}
