/*
 * Shows a list with its empty and error faces, a footer for the load status and, if wanted, a pull
 * to refresh. Signals of the controller choose the face and the footer; a scroll near the end of
 * the content asks the controller for more, and RefreshIndicator turns a long enough pull past the
 * top into onLoadRefresh. Changes of the data go straight to the lazy rows when the builder names
 * them, and otherwise the whole content is built again.
 */
#include "common/extension/new_pull_ordinary_refresh_widget.h"
#include "platform/page_layers.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

#include "common/widgets/lottie_face.h"
#include "common/widgets/state_stack.h"
#include "platform/clock.h"
#include "platform/pointer_router.h"

// --- SliverRefreshBody --------------------------------------------------------

SliverRefreshBody::SliverRefreshBody(QWidget* child) : child_(child) {}

// The sliver owns the box it was given.
SliverRefreshBody::~SliverRefreshBody() { delete child_.data(); }

void SliverRefreshBody::attach() {
  if (child_) adopt(child_);
}

// With a viewport of 600 and a natural height of 120, a filling box gets 600 and any other box
// 120.
double SliverRefreshBody::bodyExtent(double natural, bool fills, double viewportExtent) {
  // Laid out against kUnbounded, a filling box takes all of it: lay it out again at the viewport.
  const double first = fills ? kUnbounded : std::min(natural, kUnbounded);
  return first == kUnbounded ? viewportExtent : first;
}

platform::SliverGeometry SliverRefreshBody::layout(const platform::SliverConstraints& c) {
  platform::SliverGeometry g;
  if (!child_) return g;
  // The vertical size policy is how a box asks to fill the viewport; makePullableFace sets
  // Expanding for this.
  const bool fills = child_->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag;
  // Kept for place, which relies on layout having run first.
  extent_ = bodyExtent(platform::boxExtent(child_, c.crossAxisExtent), fills, c.viewportMainAxisExtent);
  g = platform::extentGeometry(c, extent_);
  g.layoutExtent = g.paintExtent;
  return g;
}

// Taking off the scroll offset moves the box up at its full height instead of shrinking it:
// scrolled by 50 from offset 0, it starts at -50.
void SliverRefreshBody::place(double mainOffset, double crossOffset) {
  if (child_)
    setChildGeometry(child_, mainOffset - constraints().scrollOffset, crossOffset, extent_,
                     constraints().crossAxisExtent);
}

// --- PullLoading, notifier widget ------------------------------------------

PullLoading::PullLoading(QWidget* parent) : QWidget(parent) { setFixedSize(18, 18); }

void PullLoading::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0xFF4C8D66), 4, Qt::SolidLine, Qt::FlatCap));
  // The angle comes from the clock, so the widget keeps no state: one degree every 3 ms, a full
  // turn in 1080 ms.
  const int start = static_cast<int>((platform::Clock::monotonicMs() / 3) % 360);
  // Qt counts arc angles in sixteenths of a degree. The inset of 2 is half the pen width, which
  // keeps the stroke inside the 18 px square.
  p.drawArc(QRectF(2, 2, 14, 14), start * 16, 270 * 16);
}

NewPullDataNotifierWidget::NewPullDataNotifierWidget(NewPullDataChangeNotifier* notifier, QWidget* parent)
    : QWidget(parent), notifier_(notifier) {}

// Starts at the context itself and goes up, so the nearest holder wins. Null when there is none,
// or when that holder was made without a notifier.
NewPullDataChangeNotifier* NewPullDataNotifierWidget::of(QWidget* context) {
  for (QWidget* w = context; w; w = w->parentWidget()) {
    if (auto* n = qobject_cast<NewPullDataNotifierWidget*>(w)) return n->notifier();
  }
  return nullptr;
}

// --- RefreshIndicator ---------------------------------------------------------

namespace {

class IndicatorSpinner : public QWidget {
 public:
  explicit IndicatorSpinner(QWidget* parent) : QWidget(parent) {
    setFixedSize(40, 40);
    // Presses go through to the list beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  double progress = 0;
  bool spinning = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(2, 2, 36, 36));
    p.setPen(QPen(palette().color(QPalette::Highlight), RefreshIndicator::kStrokeWidth));
    // Spinning takes 2 ms a degree, 720 ms a turn; a pull starts its arc at the top, at 90
    // degrees.
    const int start = spinning ? static_cast<int>((platform::Clock::monotonicMs() / 2) % 360) : 90;
    // The arc grows with the pull up to 300 degrees: half the needed pull gives 150, and pulling
    // further adds nothing.
    const int span = spinning ? 270 : static_cast<int>(std::clamp(progress, 0.0, 1.0) * 300);
    // A negative span draws clockwise.
    p.drawArc(QRectF(11, 11, 18, 18), start * 16, -span * 16);
  }
};

}  // namespace

// Without the first test, no pull at all in a viewport of height 0 would count as armed, since 0
// >= 0.
bool RefreshIndicator::armed(double pulled, double viewportExtent) {
  return viewportExtent > 0 && pulled >= viewportExtent * kArmFraction;
}

RefreshIndicator::RefreshIndicator(std::function<QCoro::Task<>()> onRefresh, QWidget* parent)
    : QWidget(parent), onRefresh_(std::move(onRefresh)), spinner_(new IndicatorSpinner(this)) {
  spinner_->hide();
  // The spinner lies over the list it refreshes, whenever the list is given.
  platform::PageLayers::place(spinner_, platform::PageLayer::chrome);
  platform::ScrollNotifications::listen(this,
                                        [this](const platform::ScrollNotification& n) { return onNotification(n); });
}

void RefreshIndicator::setChild(QWidget* child) {
  child_ = child;
  if (child) {
    child->setParent(this);
    child->setGeometry(rect());
    child->show();
  }
}

void RefreshIndicator::resizeEvent(QResizeEvent*) {
  if (child_) child_->setGeometry(rect());
  placeSpinner();
}

void RefreshIndicator::placeSpinner() {
  // The spinner follows at half the speed of the pull: 100 px pulled moves its centre to 50, and
  // from 160 px on it stays at 80. While refreshing it rests at 40.
  const double travel = refreshing_ ? 40.0 : std::min(pulled_ * 0.5, 80.0);
  spinner_->move((width() - spinner_->width()) / 2, static_cast<int>(travel) - spinner_->height() / 2);
  // The cast holds because the constructor makes spinner_ as an IndicatorSpinner.
  auto* s = static_cast<IndicatorSpinner*>(spinner_);
  s->progress = viewport_ > 0 ? pulled_ / (viewport_ * kArmFraction) : 0;
  s->spinning = refreshing_;
  spinner_->setVisible(refreshing_ || pulled_ > 0);
  spinner_->update();
}

// Gathers the pull in pulled_ while the finger drags, and decides at the end of the scroll whether
// to refresh or to let the spinner go. It returns false in every case, so the notification stays
// available to other listeners.
bool RefreshIndicator::onNotification(const platform::ScrollNotification& n) {
  // Only the list directly inside counts, and only a finger pulling past its top.
  if (n.depth != 0 || n.metrics.axis != Qt::Vertical || refreshing_) return false;
  // Kept because placeSpinner measures the pull against it.
  viewport_ = n.metrics.viewportDimension;
  switch (n.kind) {
    case platform::ScrollNotification::Kind::overscroll:
      if (n.dragDelta && n.overscroll < 0) {
        // Overscroll past the top is negative and comes in steps, so the steps add up: -12 makes
        // the pull 12 px longer.
        pulled_ += -n.overscroll;
        placeSpinner();
      }
      break;
    case platform::ScrollNotification::Kind::update:
      if (n.dragDelta && n.metrics.pixels < n.metrics.minScrollExtent) {
        // Bouncing ends take the pull as an offset above the top rather than as overscroll.
        pulled_ = n.metrics.minScrollExtent - n.metrics.pixels;
        placeSpinner();
      } else if (pulled_ > 0 && n.dragDelta && n.scrollDelta > 0) {
        // Dragging back gives up part of the pull, never below 0: 30 px less a scroll of 12 leaves
        // 18.
        pulled_ = std::max(0.0, pulled_ - n.scrollDelta);
        placeSpinner();
      }
      break;
    case platform::ScrollNotification::Kind::end:
      if (armed(pulled_, viewport_)) {
        runRefresh();
      } else {
        pulled_ = 0;
        placeSpinner();
      }
      break;
    default:
      break;
  }
  return false;
}

QCoro::Task<> RefreshIndicator::runRefresh() {
  // The widget may be destroyed while the refresh is awaited, so members are touched again only
  // after this pointer has been checked.
  QPointer<RefreshIndicator> self(this);
  // Set before the wait: onNotification ignores scrolling while it holds, so a second pull cannot
  // start another refresh.
  refreshing_ = true;
  placeSpinner();
  if (onRefresh_) co_await onRefresh_();
  if (!self) co_return;
  refreshing_ = false;
  pulled_ = 0;
  placeSpinner();
}

// --- NewPullOrdinaryRefreshWidget ---------------------------------------------

NewPullOrdinaryRefreshWidget::NewPullOrdinaryRefreshWidget(NewPullRefresherOrdinaryController* controller,
                                                           Builder builder, bool pullDown, bool firstLoad,
                                                           QWidget* parent)
    : QWidget(parent), controller_(controller), builder_(std::move(builder)), pullDown_(pullDown) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // Made without a parent; the indicator's setChild or the setParent below adopts it.
  stack_ = new StateStack;
  stack_->setFace(ViewState::content, [this](QWidget* parent) { return makeContent(parent); });
  for (const ViewState face : {ViewState::empty, ViewState::error})
    stack_->setFace(face, [face](QWidget* parent) { return makePullableFace(face, parent); });
  if (pullDown_) {
    // The refresh callback holds a guarded pointer, so a pull after the controller is gone does
    // nothing.
    QPointer<NewPullRefresherOrdinaryController> c = controller_;
    indicator_ = new RefreshIndicator(
        [c]() -> QCoro::Task<> {
          if (c) co_await c->onLoadRefresh();
        },
        this);
    indicator_->setChild(stack_);
    outer->addWidget(indicator_);
  } else {
    stack_->setParent(this);
    outer->addWidget(stack_);
  }
  if (controller_) {
    connect(controller_, &NewPullRefresherOrdinaryController::viewStateChanged, stack_, &StateStack::setState);
    connect(controller_, &NewPullRefresherOrdinaryController::loadStatusChanged, this, [this] { updateFooter(); });
    // The signal tells only of later changes, so the present state is applied by hand.
    stack_->setState(controller_->viewState());
  }
  // Comes last, so that state changes made by the first load find the connections in place.
  if (firstLoad && controller_) controller_->initPullLoading();
}

QWidget* NewPullOrdinaryRefreshWidget::face() const { return stack_->current(); }

QWidget* NewPullOrdinaryRefreshWidget::makePullableFace(ViewState state, QWidget* parent) {
  // The empty and error faces scroll always, so that they can be pulled down to load again.
  auto* scroll = new platform::ScrollView(parent);
  scroll->setAlwaysScrollable(true);
  auto* box = new QWidget;
  // Makes SliverRefreshBody give the box the whole viewport, so that the face stands in its
  // middle.
  box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(LottieFaces::create(StateStack::standardSpec(state), box), 0, Qt::AlignCenter);
  std::vector<std::unique_ptr<platform::Sliver>> slivers;
  slivers.push_back(std::make_unique<SliverRefreshBody>(box));
  scroll->setSlivers(std::move(slivers));
  return scroll;
}

QWidget* NewPullOrdinaryRefreshWidget::makeContent(QWidget* parent) {
  // Wraps the scroll view so that widgets inside it can find the notifier through
  // NewPullDataNotifierWidget::of.
  auto* holder = new NewPullDataNotifierWidget(controller_ ? controller_->data() : nullptr, parent);
  auto* scroll = new platform::ScrollView(holder);
  // Must be set before fillContent, which returns at once without it.
  scrollView_ = scroll;
  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);
  // Further pages: asked for when a scroll update leaves less than 80 px below.
  platform::ScrollNotifications::listen(holder, [this](const platform::ScrollNotification& n) {
    if (n.kind != platform::ScrollNotification::Kind::update) return false;
    if (controller_ && PullRefreshRules::shouldLoadMore(n.metrics.maxScrollExtent, n.metrics.pixels,
                                                        controller_->loadStatus(), n.metrics.axis == Qt::Vertical)) {
      qDebug().noquote() << QStringLiteral("加载更多 ") + QString::number(n.metrics.extentAfter());
      controller_->showLoading();
      controller_->onLoadMore();
    }
    return false;  // the views around the list follow it too (a collapsing header, the pull indicator)
  });
  fillContent();
  return holder;
}

// Makes all pieces anew in a fixed order: the box, the builder's slivers, then the footer. Runs
// when the content face is made and, for content that does not name its rows, on each change of
// the data.
void NewPullOrdinaryRefreshWidget::fillContent() {
  if (!scrollView_) return;
  PullContent content = builder_ ? builder_(this) : PullContent{};
  std::vector<std::unique_ptr<platform::Sliver>> slivers;
  if (content.box) slivers.push_back(std::make_unique<SliverRefreshBody>(content.box));
  // Padding goes around each sliver on its own, not once around the group, and the box gets none.
  for (auto& s : content.slivers) {
    if (content.padding) {
      slivers.push_back(std::make_unique<platform::PaddingSliver>(std::move(s), *content.padding));
    } else {
      slivers.push_back(std::move(s));
    }
  }
  // Each fill needs a new host, since it goes into the new list of slivers. It stays there while
  // updateFooter swaps the widget inside it.
  footerHost_ = new QWidget;
  footerHost_->setObjectName(QStringLiteral("footerHost"));
  auto* footerLayout = new QVBoxLayout(footerHost_);
  footerLayout->setContentsMargins(0, 0, 0, 0);
  footerLayout->setSpacing(0);
  slivers.push_back(std::make_unique<platform::BoxSliver>(footerHost_));
  if (content.physics) scrollView_->setPhysics(*content.physics);
  if (content.controller) content.controller->attach(scrollView_);
  scrollView_->setSlivers(std::move(slivers));
  // Needs the new footerHost_; the host is empty until this call.
  updateFooter();
  followRows(content.rows);
}

void NewPullOrdinaryRefreshWidget::followRows(platform::LazySliver* rows) {
  NewPullDataChangeNotifier* data = controller_ ? controller_->data() : nullptr;
  if (!data) return;
  // fillContent comes back here after each rebuild, so the connection is made only if there is
  // none yet.
  if (!rows) {
    // Content that does not say which piece holds the rows is made again on each change.
    if (!rebuildOnChange_)
      rebuildOnChange_ = connect(data, &NewPullDataChangeNotifier::changed, this, [this] { fillContent(); });
    return;
  }
  // Rows that are named get their changes one by one; a rebuild left connected would also replace
  // the whole content each time.
  QObject::disconnect(rebuildOnChange_);
  rebuildOnChange_ = {};
  // The rows piece belongs to the scroll view; a connection made here ends with the view.
  QPointer<platform::ScrollView> view = scrollView_;
  // rows is a plain pointer, so it is used only while the view that holds it exists.
  const auto alive = [view] { return !view.isNull(); };
  connect(data, &NewPullDataChangeNotifier::rowsInserted, scrollView_, [rows, alive](int first, int count) {
    if (alive()) rows->insertItems(first, count);
  });
  connect(data, &NewPullDataChangeNotifier::rowsRemoved, scrollView_, [rows, alive](int first, int count) {
    if (alive()) rows->removeItems(first, count);
  });
  connect(data, &NewPullDataChangeNotifier::rowsChanged, scrollView_, [rows, alive](int first, int count) {
    if (alive()) rows->changeItems(first, count);
  });
  connect(data, &NewPullDataChangeNotifier::rowsReset, scrollView_, [rows, data, view] {
    if (!view) return;
    // A reset carries no range, so the count is read from the data.
    rows->resetItems(data->size());
    view->jumpTo(0);  // a new first page starts at the top
  });
}

void NewPullOrdinaryRefreshWidget::updateFooter() {
  // The load status can change before the content face has been made; makeContent then brings the
  // footer up to date through fillContent.
  if (!footerHost_ || !scrollView_) return;
  // The old footer goes first, so the host holds one at a time.
  delete footer_.data();
  auto* footer = new QWidget(footerHost_);
  auto* layout = new QVBoxLayout(footer);
  const LoadStatus status = controller_ ? controller_->loadStatus() : LoadStatus::idle;
  switch (status) {
    case LoadStatus::loading:
      footer->setObjectName(QStringLiteral("default_loader"));
      layout->setContentsMargins(16, 16, 16, 16);
      layout->addWidget(new PullLoading(footer), 0, Qt::AlignCenter);
      break;
    case LoadStatus::noMore:
    case LoadStatus::failed: {
      footer->setObjectName(QStringLiteral("footer"));
      layout->setContentsMargins(16, 16, 16, 16);
      auto* text = new QLabel(
          status == LoadStatus::noMore ? QStringLiteral("没有更多数据了") : QStringLiteral("加载数据出错了"), footer);
      text->setAlignment(Qt::AlignCenter);
      layout->addWidget(text);
      break;
    }
    case LoadStatus::idle:
      footer->setObjectName(QStringLiteral("empty"));
      layout->setContentsMargins(0, 0, 0, 0);
      // Idle still has a footer widget, but it takes no room.
      footer->setFixedHeight(0);
      break;
  }
  footerHost_->layout()->addWidget(footer);
  // A child added to a parent that is already visible stays hidden until shown.
  footer->show();
  footer_ = footer;
  // The footer's height may have changed, so both the host's layout and the scroll view have to
  // measure again.
  footerHost_->updateGeometry();
  scrollView_->scheduleLayout();
}

// --- NewPullRows ----------------------------------------------------------------

namespace {

// A click on a row: a press and a release on it, with no drag claimed by the list between.
class RowClick : public QObject, public platform::PointerHandler {
 public:
  // Being a child of the item, the handler is deleted with it. The rows come as a shared pointer
  // to a pointer, so they can be filled in after the handler is made; while that is null, clicks
  // are dropped.
  RowClick(QWidget* item, std::shared_ptr<platform::LazySliver*> rows, std::function<void(int)> onClick)
      : QObject(item), item_(item), rows_(std::move(rows)), onClick_(std::move(onClick)) {
    platform::PointerRouter::attach(item, this);
  }

  Role pointerDown(const platform::PointerEvent& event) override {
    // A button in the row keeps its press; the second press of a double click is no new click.
    QWidget* owner = platform::PointerRouter::instance().pressOwner(event.pointer);
    // A press already being followed also turns down a second finger.
    if (pointer_ || event.secondClick || (owner && owner != item_)) return Role::none;
    pointer_ = event.pointer;
    return Role::competitor;
  }
  void pointerMove(const platform::PointerEvent&) override {}
  void pointerUp(const platform::PointerEvent& event) override {
    if (pointer_ != event.pointer) return;
    pointer_.reset();
    // Letting go outside the row is no click.
    if (!item_->rect().contains(event.position.toPoint()) || !*rows_) return;
    // Looked up at release and not remembered, because rows shift: an item made as row 3 is row 5
    // after two are inserted above it. A negative index means the item is no longer among the
    // rows.
    const int row = (*rows_)->indexOf(item_);
    if (row >= 0) onClick_(row);
  }
  void pointerCancel(const platform::PointerEvent& event) override {
    if (pointer_ == event.pointer) pointer_.reset();
  }

 private:
  // Not owned; it outlives this handler, which is its child.
  QWidget* item_;
  std::shared_ptr<platform::LazySliver*> rows_;
  std::function<void(int)> onClick_;
  std::optional<int> pointer_;
};

}  // namespace

void NewPullRows::onClick(QWidget* item, std::shared_ptr<platform::LazySliver*> rows,
                          std::function<void(int row)> onClick) {
  // Nothing keeps the pointer, as the item owns the handler.
  new RowClick(item, std::move(rows), std::move(onClick));
  item->setCursor(Qt::PointingHandCursor);
}
