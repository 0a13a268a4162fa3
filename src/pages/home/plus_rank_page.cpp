#include "pages/home/plus_rank_page.h"

#include "common/extension/new_pull_ordinary_refresh_widget.h"
#include "common/extension/new_pull_refresher_ordinary_controller.h"
#include "common/extension/page_wheel_turner.h"
#include "common/utils/tools/page_view_scroll_utils.h"
#include "common/widgets/book_card_grid.h"
#include "data/repositories/home_repository.h"
#include "pages/home/home_style.h"
#include "pages/home/vw_channel_builder.h"
#include "platform/page_view.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
// A little air between the home header and the segments.
constexpr int kRankAir = 3;

QCoro::Task<std::optional<QList<ClassPage>>> gridPage(Subject subject, int pageNum) {
  // A subject without its endpoint, parameters, method or cache policy fails before sending.
  if (!subject.callName || !subject.callParam || !subject.httpMethod || !subject.clientCacheType) {
    throw std::invalid_argument("a rank subject without its request");
  }
  const ClassPageResponse page =
      co_await HomeRepository::request(pageNum, *subject.callName, *subject.callParam, *subject.clientCacheType,
                                       *subject.httpMethod, PlusPageWidget::kPageSize);
  QList<ClassPage> cards = page.list;
  co_return cards;
}
}  // namespace

PlusPageWidget::PlusPageWidget(Subject subject, QWidget* parent) : QWidget(parent), subject_(std::move(subject)) {
  // The "更多" pages and the rank grids send what the subject names; a "更多" page
  // made from a section fills the method and cache policy it was given.
  if (!subject_.httpMethod) subject_.httpMethod = QString();
  if (!subject_.clientCacheType) subject_.clientCacheType = 0;
  controller_ = new NewPullListController<ClassPage>([s = subject_](int page) { return gridPage(s, page); }, this);
  list_ = new NewPullOrdinaryRefreshWidget(
      controller_, BookCardGrid::builder(controller_->items(), home_style::kAspectRatio), true, true, this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(list_);
}

PlusRankPage::PlusRankPage(platform::PageController* outer, PlusRankBuilder* builder, QWidget* parent)
    : QWidget(parent),
      outer_(outer),
      builder_(builder),
      segments_(new QButtonGroup(this)),
      inner_(new platform::PageController(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, home_style::kHeaderExpanded - home_style::kTabBarHeight + kRankAir, 0, 0);
  column->setSpacing(6);
  segmentRow_ = new QWidget(this);
  new QHBoxLayout(segmentRow_);
  segmentRow_->layout()->setContentsMargins(10, 0, 10, 0);
  pager_ = new QWidget(this);
  new QVBoxLayout(pager_);
  pager_->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(segmentRow_);
  column->addWidget(pager_, 1);
  segments_->setExclusive(true);
  scrollUtils_ = std::make_unique<PageViewScrollUtils>(inner_, outer_);
  // A sideways drag past the first or last segment moves the home tabs instead.
  platform::ScrollNotifications::listen(pager_, [this](const platform::ScrollNotification& n) {
    return pageView_ && scrollUtils_->handleNotification(n, pageView_->count());
  });
  connect(segments_, &QButtonGroup::idClicked, this, &PlusRankPage::onValueChanged);
  connect(inner_, &platform::PageController::pageChanged, this, &PlusRankPage::select);
  connect(builder_, &PlusRankBuilder::segmentsChanged, this, &PlusRankPage::rebuild);
  QCoro::connect(builder_->initData(), this, [] {});
  rebuild();
}

PlusRankPage::~PlusRankPage() { platform::ScrollNotifications::unlisten(pager_); }

void PlusRankPage::setHeaderOverhang(double overhang) {
  // No band under the tabs: the white of the rank header ends where its segments begin.
  const int top = static_cast<int>(std::lround(overhang)) + kRankAir;
  QMargins margins = layout()->contentsMargins();
  if (margins.top() == top) return;
  margins.setTop(top);
  layout()->setContentsMargins(margins);
}

int PlusRankPage::currentSegment() const { return pageView_ ? pageView_->currentPage() : 0; }

QWidget* PlusRankPage::currentGrid() const {
  QWidget* slot = pageView_ ? pageView_->pageWidget(pageView_->currentPage()) : nullptr;
  return slot ? slot->findChild<PlusPageWidget*>() : nullptr;
}

void PlusRankPage::onValueChanged(int index) {
  if (!pageView_ || pageView_->count() == 0) return;
  index = ((index % pageView_->count()) + pageView_->count()) % pageView_->count();
  pageView_->jumpToPage(index);
  select(index);
}

void PlusRankPage::select(int index) {
  if (QAbstractButton* b = segments_->button(index)) b->setChecked(true);
}

void PlusRankPage::rebuild() {
  if (!builder_) return;
  const QMap<int, QString>& titles = builder_->titles();
  bool added = false;
  // Segments already made stay; the new ones are added.
  for (auto it = titles.begin(); it != titles.end(); ++it) {
    if (segments_->button(it.key())) continue;
    auto* button = new QPushButton(it.value(), segmentRow_);
    button->setCheckable(true);
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; border-radius: 14px; padding: 4px 10px; background: #EEEEEE; }"
                       "QPushButton:checked { background: #5C78FF; color: white; }"));
    segments_->addButton(button, it.key());
    segmentRow_->layout()->addWidget(button);
    added = true;
  }
  segmentRow_->setVisible(!titles.isEmpty());
  if (!added) return;
  // The pager over all segments; a grid is made while its segment is in view.
  delete pageView_;  // the page controller keeps its page for the new pager
  QPointer<PlusRankBuilder> b = builder_;
  pageView_ = new platform::PageView(
      inner_, int(titles.size()),
      [b](int index, QWidget* parent) -> QWidget* {
        auto* slot = new QWidget(parent);
        auto* fill = new QVBoxLayout(slot);
        fill->setContentsMargins(0, 0, 0, 0);
        if (b) fill->addWidget(new PlusPageWidget(b->pages().value(index), slot));
        return slot;
      },
      0.0, pager_);
  new PageWheelTurner(pageView_, outer_);
  pager_->layout()->addWidget(pageView_);
  select(pageView_->currentPage());
}
