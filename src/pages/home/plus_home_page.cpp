#include "pages/home/plus_home_page.h"

#include "common/extension/new_pull_ordinary_refresh_widget.h"
#include "common/extension/sliver_app_bar.h"
#include "common/extension/tab_bar_view.h"
#include "common/values/i18n/translation.h"
#include "common/widgets/app_bar_bg_wiew.h"
#include "common/widgets/appbar_header_pages.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/my_search_bar.h"
#include "pages/home/home_style.h"
#include "pages/home/home_tab_bar.h"
#include "pages/home/plus_home_controller.h"
#include "pages/home/plus_page.h"
#include "pages/home/plus_rank_page.h"
#include "pages/scout/comic_search_page.h"
#include "platform/page_layers.h"
#include "platform/page_view.h"
#include "platform/scroll_view.h"
#include "platform/tab_controller.h"

#include <QPainter>
#include <QTabBar>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

// A channel's place in the tabs: its page is made the first time it is chosen or
// swiped into view, so channels that are never looked at load nothing.
class ChannelSlot : public QWidget {
 public:
  ChannelSlot(std::function<QWidget*(QWidget*)> make, QWidget* parent) : QWidget(parent), make_(std::move(make)) {
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
  }
  // The channel's vertical offset, as its scrolling last told.
  double offset() const { return offset_; }
  void setOffset(double offset) { offset_ = offset; }
  void ensureMade() {
    if (!make_) return;
    auto make = std::move(make_);
    make_ = nullptr;
    page_ = make(this);
    if (page_) layout()->addWidget(page_);
  }
  QWidget* page() const { return page_; }

 protected:
  void showEvent(QShowEvent*) override { ensureMade(); }

 private:
  std::function<QWidget*(QWidget*)> make_;
  QPointer<QWidget> page_;
  double offset_ = 0;
};

// The header over the channels: see-through while the channel is at its top (the
// background behind shows), in the scrolled colour once it has moved.
class HomeHeader : public QWidget {
 public:
  explicit HomeHeader(QWidget* parent) : QWidget(parent) {}
  void setScrolled(bool scrolled) {
    if (scrolled == scrolled_) return;
    scrolled_ = scrolled;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (scrolled_) QPainter(this).fillRect(rect(), home_style::kScrolledBar);
  }

 private:
  bool scrolled_ = false;
};

namespace {
// The header background of a channel: the banner's dominant colour, its blurred picture, or white.
QWidget* backgroundFor(VwChannelBuilder* builder) {
  if (auto* general = qobject_cast<GeneralBuilder*>(builder)) {
    BannerBuilder* banner = general->bannerBuilder();
    if (banner->kind() == BannerBuilder::Kind::fraction) return new AppbarImageHeaderPage(banner->currentImage());
    if (banner->kind() == BannerBuilder::Kind::ordinary)
      return new AppbarImageColorBgHeaderPage(banner->currentImage(), 0);
  }
  return new AppbarColorBgHeaderPage;
}
}  // namespace

PlusHomePage::PlusHomePage(PlusHomeController& controller, QList<VwChannelVO> vwChannelVOS,
                           std::function<void()> loadData, QWidget* parent)
    : QWidget(parent), controller_(controller), vwChannelVOS_(std::move(vwChannelVOS)), loadData_(std::move(loadData)) {
  setAutoFillBackground(true);
  body_ = new QWidget(this);
  auto* header = new HomeHeader(this);
  header_ = header;
  searchBar_ = new MySearchBar(header_);
  tabs_ = new QTabBar;
  tabs_->setDrawBase(false);
  tabs_->setExpanding(false);
  tabs_->setUsesScrollButtons(true);
  tabs_->setStyleSheet(
      QStringLiteral("QTabBar { background: transparent; } QTabBar::tab { background: transparent;"
                     " padding: 8px 12px; font-size: 16px; min-width: 24px; } QTabBar::tab:selected {"
                     " border-bottom: 2px solid black; font-weight: bold; }"));
  tabRow_ = new HomeTabBar(tabs_, header_);
  // Back to front: the header backgrounds (made with each channel list and never placed,
  // so below every placed child), the channels, the header floating over their tops.
  platform::PageLayers::place(body_, platform::PageLayer::content);
  platform::PageLayers::place(header_, platform::PageLayer::chrome);
  connect(tabRow_, &HomeTabBar::searchRequested, this, [this] { ComicSearchPage::open(this); });

  // A tap on a tab moves the pages there; a swipe of the pages moves the tab.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    if (tabController_ && index >= 0 && index != tabController_->index()) tabController_->animateTo(index);
  });
  // Built once below from the builders made here, not once more for their announcement.
  controller_.initData(vwChannelVOS_);
  connect(&controller_, &PlusHomeController::buildersChanged, this, &PlusHomePage::rebuild);
  rebuild();
}

void PlusHomePage::resizeEvent(QResizeEvent*) { place(); }

void PlusHomePage::place() {
  // The channels lie under the collapsed header; the header floats over their tops.
  const int collapsed = home_style::kTabBarHeight;
  const int headerHeight = static_cast<int>(
      std::lround(home_style::kHeaderExpanded - (home_style::kHeaderExpanded - collapsed) * collapseFraction_));
  body_->setGeometry(0, collapsed, width(), height() - collapsed);
  if (tabView_) tabView_->setGeometry(body_->rect());
  if (emptyPage_) emptyPage_->setGeometry(body_->rect());
  header_->setGeometry(0, 0, width(), headerHeight);
  // The search bar scrolls away with the header; the tab bar stays at its bottom.
  const int barHeight = searchBar_->sizeHint().height();
  searchBar_->setGeometry(0, headerHeight - home_style::kSearchBarBottom - barHeight, width(), barHeight);
  tabRow_->setGeometry(0, headerHeight - collapsed, width(), collapsed);
  tabRow_->setCollapseFraction(collapseFraction_);
  // The channels' sticky headers pin where the header ends over them.
  stickyTop_ = headerHeight - collapsed;
  for (ChannelSlot* slot : std::as_const(slots_)) {
    if (auto* page = qobject_cast<PlusPage*>(slot->page())) page->setStickyTop(stickyTop_);
    if (auto* rank = qobject_cast<PlusRankPage*>(slot->page())) rank->setHeaderOverhang(stickyTop_);
  }
  // Behind the header and the top of the channel: half the screen, only while the channel is at its top.
  if (backgrounds_) {
    backgrounds_->setGeometry(0, 0, width(), height() / 2);
    backgrounds_->setVisible(atTop_);
  }
}

void PlusHomePage::channelScrolled(int index, double offset, bool towardsStart) {
  if (!tabController_ || index != tabController_->index()) return;
  // The header floats: it comes back as soon as the user scrolls towards the start.
  effectiveOffset_ = SliverAppBarMath::floatingOffset(effectiveOffset_, lastOffset_, offset,
                                                      home_style::kHeaderExpanded, towardsStart);
  lastOffset_ = offset;
  const double fraction =
      SliverAppBarMath::collapseFraction(effectiveOffset_, home_style::kTabBarHeight, home_style::kHeaderExpanded);
  const bool atTop = offset <= 0;
  if (fraction == collapseFraction_ && atTop == atTop_) return;
  collapseFraction_ = fraction;
  atTop_ = atTop;
  static_cast<HomeHeader*>(header_)->setScrolled(!atTop_);
  place();
}

void PlusHomePage::followChannel(int index) {
  // Another channel: the header follows that channel's own place.
  ChannelSlot* slot = slots_.value(index);
  effectiveOffset_ = slot ? slot->offset() : 0;
  lastOffset_.reset();
  channelScrolled(index, effectiveOffset_, false);
}

QWidget* PlusHomePage::currentChannel() const {
  if (!tabController_ || slots_.isEmpty()) return body_;
  return slots_.value(tabController_->index());
}

void PlusHomePage::rebuild() {
  // The tab controller lives as long as its tabs: a new builder list makes a new one.
  delete tabView_;
  delete backgrounds_;
  delete tabController_;
  delete pageController_;
  tabView_ = nullptr;
  backgrounds_ = nullptr;
  tabController_ = nullptr;
  pageController_ = nullptr;
  slots_.clear();
  delete emptyPage_;
  emptyPage_ = nullptr;
  {
    QSignalBlocker block(tabs_);
    while (tabs_->count() > 0) tabs_->removeTab(0);
  }
  const QList<VwChannelBuilder*>& builders = controller_.builders();
  if (builders.isEmpty()) {
    // A configuration without a channel to show: an empty page that can be pulled
    // down; the shell is asked again without waiting, so the indicator ends at once.
    auto* indicator = new RefreshIndicator(
        [this]() -> QCoro::Task<> {
          if (loadData_) loadData_();
          co_return;
        },
        body_);
    auto* scroll = new platform::ScrollView;
    scroll->setPhysics(platform::Scrollable::Physics::bouncing);
    scroll->setAlwaysScrollable(true);
    indicator->setChild(scroll);
    indicator->show();
    emptyPage_ = indicator;
    place();
    return;
  }
  tabController_ = new platform::TabController(int(builders.size()), this);
  pageController_ = new platform::PageController(this);
  std::vector<QWidget*> pages;
  QList<QWidget*> backgrounds;
  for (VwChannelBuilder* builder : builders) {
    const std::optional<QString> name = builder->channel().channelName;
    {
      QSignalBlocker block(tabs_);
      tabs_->addTab(name ? Translation::tr(*name) : QString());
    }
    // A channel's name may be translated: it follows a switch of language.
    if (name) {
      const int tab = tabs_->count() - 1;
      QPointer<QTabBar> tabs = tabs_;
      Translation::follow(tabController_, [tabs, tab, text = *name] {
        if (tabs && tab < tabs->count()) tabs->setTabText(tab, Translation::tr(text));
      });
    }
    QPointer<VwChannelBuilder> b = builder;
    QPointer<platform::PageController> outer = pageController_;
    auto* slot = new ChannelSlot(
        [this, b, outer](QWidget* parent) -> QWidget* {
          if (auto* general = qobject_cast<GeneralBuilder*>(b.data())) {
            auto* page = new PlusPage(general, parent);
            page->setStickyTop(stickyTop_);
            return page;
          }
          if (auto* rank = qobject_cast<PlusRankBuilder*>(b.data())) {
            auto* page = new PlusRankPage(outer, rank, parent);
            page->setHeaderOverhang(stickyTop_);
            return page;
          }
          return nullptr;
        },
        nullptr);
    const int index = int(slots_.size());
    // The channel's own vertical scrolling collapses the header; what rises from a
    // channel goes no further (the pages' own sideways scrolling is the tabs').
    platform::ScrollNotifications::listen(slot, [this, index, slot](const platform::ScrollNotification& n) {
      if (n.metrics.axis == Qt::Vertical && n.kind == platform::ScrollNotification::Kind::update) {
        slot->setOffset(n.metrics.pixels);
        channelScrolled(index, n.metrics.pixels, n.scrollDelta < 0);
      }
      return true;
    });
    slots_ << slot;
    pages.push_back(slot);
    backgrounds << backgroundFor(builder);
  }
  backgrounds_ = new AppBarBgWiew(tabController_, backgrounds, this);
  backgrounds_->show();
  tabView_ = new TabBarView(tabController_, pages, pageController_, body_);
  tabView_->show();
  connect(tabController_, &platform::TabController::indexChanged, this, &PlusHomePage::channelChosen);
  place();
  channelChosen(0);
}

void PlusHomePage::channelChosen(int index) {
  if (ChannelSlot* slot = slots_.value(index)) slot->ensureMade();
  followChannel(index);
  if (tabs_->currentIndex() != index) {
    QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(index);
  }
}
