#pragma once
// A grid of tiles laid out by the shared grid delegate (columns from the
// screen width and a reference tile width), for a scroll area's content.

#include "common/utils/tools/custom_sliver_grid_delegate.h"

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>

class QScrollArea;

class OfflineGrid : public QWidget {
  Q_OBJECT

 public:
  // Spacing and aspect as the delegate takes them; the screen is the window's width.
  OfflineGrid(double referenceTileWidth, double mainSpacing, double crossSpacing, double aspectRatio,
              QWidget* parent = nullptr);

  // A scroll area over the grid with `margins` around it.
  QScrollArea* inScrollArea(QMargins margins, QWidget* parent);

  // Takes the tiles (the old ones are deleted).
  void setTiles(QList<QWidget*> tiles);
  const QList<QPointer<QWidget>>& tiles() const { return tiles_; }
  platform::GridLayout layoutNow() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  CustomSliverGridDelegate delegateFor(double width) const;
  void place();

  double reference_;
  double mainSpacing_;
  double crossSpacing_;
  double aspect_;
  QList<QPointer<QWidget>> tiles_;
};
