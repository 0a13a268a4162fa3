#include "common/utils/turn/base/book_fx.h"

#include "common/widgets/pixel_buffers.h"

#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QTimer>
#include <QtMath>

#include <cmath>

#include "common/utils/turn/base/book_fx_state.h"
#include "common/utils/turn/base/cover_book_way.h"
#include "common/utils/turn/base/imitate_book_way.h"
#include "common/utils/turn/base/position.h"
#include "common/utils/turn/base/press_area.h"
#include "common/utils/turn/base/turn_controller.h"
#include "common/utils/turn/base/turn_item_builder.h"
#include "platform/clock.h"
#include "platform/widget_watch.h"

namespace {

// A live page that repaints (a selection, a highlight) is pictured again once
// it has been still for this long.
constexpr int kRepaintSettleMs = 100;
// One display frame.
constexpr int kFrameMs = 16;

}  // namespace

BookFx* BookFx::builder(TurnController* controller, TurnItemBuilder* itemBuilder,
                        std::function<void(int)> onPageChanged, std::function<void(bool)> panelCallback, QSizeF size,
                        int curl, QWidget* parent) {
  return new BookFx(controller, itemBuilder, std::move(onPageChanged), std::move(panelCallback), size, curl, parent);
}

BookFx::BookFx(TurnController* controller, TurnItemBuilder* itemBuilder, std::function<void(int)> onPageChanged,
               std::function<void(bool)> panelCallback, QSizeF size, int curl, QWidget* parent)
    : QWidget(parent), controller_(controller), itemBuilder_(itemBuilder), snapshotTimer_(new QTimer(this)) {
  snapshotTimer_->setSingleShot(true);
  connect(snapshotTimer_, &QTimer::timeout, this, &BookFx::prepareSnapshots);
  setFixedSize(QSize(qCeil(size.width()), qCeil(size.height())));
  state_ =
      std::make_unique<BookFxState>(controller, makeWay(size, curl, controller), itemBuilder,
                                    BookFxState::Callbacks{std::move(onPageChanged), std::move(panelCallback)}, this);
  connect(state_.get(), &BookFxState::changed, this, &BookFx::sync);
  PressArea::attach(this, PressOwner::readingArea,
                    {[this](const PressEvent& e) {
                       // A press may start a turn: the pages around are built and
                       // pictured now, the pictures page by page.
                       if (!picturesAhead_) {
                         picturesAhead_ = true;
                         if (controller_) state_->cache().builder(controller_->index());
                         if (state_->atRest()) snapshotTimer_->start(0);
                       }
                       state_->onPointerDown(e.localPosition);
                     },
                     [this](const PressEvent& e) { state_->onPointerMove(e.localPosition); },
                     [this](const PressEvent& e) { state_->onPointerUp(e.localPosition); }});
  sync();
}

BookFx::~BookFx() = default;

std::unique_ptr<TurnWay> BookFx::makeWay(QSizeF size, int curl, TurnController* controller) {
  if (curl != 0) return std::make_unique<ImitateBookWay>(size, controller);
  return std::make_unique<CoverBookWay>(size, controller);
}

void BookFx::rebuild(QSizeF size, int curl) {
  setFixedSize(QSize(qCeil(size.width()), qCeil(size.height())));
  snapshots_.clear();
  // New pages (a font, colour or way change) are often changed again before
  // any turn: their neighbours and pictures wait for a press or the next jump.
  picturesAhead_ = false;
  state_->cache().neighboursWait();
  state_->updateWay(makeWay(size, curl, controller_));
}

// At rest the live current page shows; during a turn the frame is painted
// from snapshots. A page shown when the turn starts is moved out of sight
// rather than hidden: it may hold the pointer of the drag that started the
// turn (Qt drops the rest of a gesture whose widget hides), and it keeps its
// focus and selection.
void BookFx::sync() {
  const bool rest = state_->atRest();
  const int current = controller_ ? controller_->index() : -1;
  const QRect page(QPoint(0, 0), size());
  QWidget* live = nullptr;
  for (const auto& [index, view] : state_->cache().pages()) {
    if (!view) continue;
    if (rest && index == current) {
      live = view;
      if (view != live_ || !view->isVisible() || view->geometry() != page) liveJustShown_ = true;
      view->setGeometry(page);
      view->show();
    } else if (!rest && view->isVisible()) {
      view->setGeometry(page.translated(-2 * page.width(), 0));
    } else {
      view->hide();
    }
  }
  if (rest) {
    if (live_ != live) {
      delete liveWatch_;
      if (live) liveWatch_ = platform::WidgetWatch::onPaint(live, this, [this] { return livePainted(); });
      live_ = live;
    }
    snapshots_.keepOnly(current - 1, current + 1);
    // After the frame that shows the page: a picture costs as much as that
    // frame, and a turn takes any picture still missing when it starts.
    if (picturesAhead_) snapshotTimer_->start(platform::Clock::timerMs(kFrameMs));
  } else {
    // Turning: the pages around the next rest are pictured ahead again.
    picturesAhead_ = true;
  }
  update();
}

bool BookFx::livePainted() {
  if (snapshots_.taking()) return false;
  if (liveJustShown_) {
    liveJustShown_ = false;
  } else {
    snapshots_.markStale(live_);
    if (picturesAhead_) snapshotTimer_->start(platform::Clock::timerMs(kRepaintSettleMs));
  }
  return false;
}

// One page per frame, so that input is never held up for long: the current
// page first, then the next one, then the previous one.
void BookFx::prepareSnapshots() {
  if (!controller_ || !state_->atRest()) return;
  const int index = controller_->index();
  for (int page : {index, index + 1, index - 1}) {
    switch (snapshots_.prepare(page, state_->cache().getWidget(page), size(), devicePixelRatioF(), ground(page))) {
      case PageSnapshots::Prepared::already:
        continue;
      case PageSnapshots::Prepared::taken:
        snapshotTimer_->start(platform::Clock::timerMs(kFrameMs));
        return;
      case PageSnapshots::Prepared::waitingForMemory:
        // Once its memory has been written on the pool, in the next frame.
        connect(
            &PixelBuffers::instance(), &PixelBuffers::ready, this,
            [this] { snapshotTimer_->start(platform::Clock::timerMs(kFrameMs)); },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        return;
    }
  }
}

QColor BookFx::ground(int index) const { return itemBuilder_ ? itemBuilder_->background(index) : QColor(); }

void BookFx::paintEvent(QPaintEvent*) {
  if (state_->atRest() || !controller_) return;
  QPainter painter(this);
  // The device actually painted on: a render() target can differ from the screen.
  const QPaintDevice* device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
  const qreal dpr = device ? device->devicePixelRatioF() : devicePixelRatioF();
  const int index = controller_->index();
  ItemBuilderDelegate& cache = state_->cache();
  TurnPages pages;
  pages.current = snapshots_.get(index, cache.getWidget(index), size(), dpr, ground(index));
  pages.next = snapshots_.get(index + 1, cache.getWidget(index + 1), size(), dpr, ground(index + 1));
  pages.background = itemBuilder_ ? ground(index) : QColor(Qt::white);
  state_->way().builder(painter, state_->position(), pages);
}

// Accepted so the press stays with the engine; the gestures themselves come
// through the area listener, which also sees presses that a page accepts.
void BookFx::mousePressEvent(QMouseEvent* event) { event->accept(); }
void BookFx::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void BookFx::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
