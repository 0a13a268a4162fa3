#pragma once
// The view of the paged novel modes: shows the current page and turns pages
// under taps and drags with the cover or the curl animation. At rest the live
// page view shows; during a turn the pages are painted from snapshots.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "common/utils/turn/base/page_snapshots.h"

class BookFxState;
class QTimer;
class TurnController;
class TurnItemBuilder;
class TurnWay;
namespace platform {
class WidgetWatch;
}

class BookFx : public QWidget {
  Q_OBJECT

 public:
  // curl non-zero turns with the curl, else with the cover.
  static BookFx* builder(TurnController* controller, TurnItemBuilder* itemBuilder,
                         std::function<void(int)> onPageChanged, std::function<void(bool)> panelCallback, QSizeF size,
                         int curl, QWidget* parent = nullptr);
  ~BookFx() override;

  // The reader made the view again (new pages, colours, font size, page size
  // or turn setting): the same kind of way builds every page again, another
  // kind or size swaps the way and keeps the current page.
  void rebuild(QSizeF size, int curl);

  BookFxState& state() const { return *state_; }
  const PageSnapshots& snapshots() const { return snapshots_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  BookFx(TurnController* controller, TurnItemBuilder* itemBuilder, std::function<void(int)> onPageChanged,
         std::function<void(bool)> panelCallback, QSizeF size, int curl, QWidget* parent);
  static std::unique_ptr<TurnWay> makeWay(QSizeF size, int curl, TurnController* controller);

  void sync();
  // The live page is about to repaint: its picture may no longer be what it shows.
  bool livePainted();
  void prepareSnapshots();
  QColor ground(int index) const;

  TurnController* controller_;
  TurnItemBuilder* itemBuilder_;
  std::unique_ptr<BookFxState> state_;
  // Pictures of the current page and its two neighbours.
  PageSnapshots snapshots_;
  QTimer* snapshotTimer_;
  // Pictures are taken ahead at rest; off after a rebuild until a press or a turn.
  bool picturesAhead_ = true;
  // The page view shown at rest, and whether its next paint only shows it.
  QPointer<QWidget> live_;
  QPointer<platform::WidgetWatch> liveWatch_;
  bool liveJustShown_ = false;
};
