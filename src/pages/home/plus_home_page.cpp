#include "pages/home/plus_home_page.h"

#include "common/extension/tab_bar_view.h"
#include "common/values/i18n/translation.h"
#include "common/widgets/app_bar_bg_wiew.h"
#include "common/widgets/appbar_header_pages.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/my_search_bar.h"
#include "pages/home/home_style.h"
#include "pages/home/plus_home_controller.h"
#include "pages/home/plus_page.h"
#include "pages/home/plus_rank_page.h"
#include "pages/scout/comic_search_page.h"
#include "platform/page_view.h"
#include "platform/services.h"
#include "platform/tab_controller.h"

#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

// A channel's place in the tabs: its page is made the first time it is chosen or
// swiped into view, so channels that are never looked at load nothing.
class ChannelSlot : public QWidget {
 public:
  ChannelSlot(std::function<QWidget*(QWidget*)> make, QWidget* parent) : QWidget(parent), make_(std::move(make)) {
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
  }
  void ensureMade() {
    if (!make_) return;
    auto make = std::move(make_);
    make_ = nullptr;
    if (QWidget* page = make(this)) layout()->addWidget(page);
  }

 protected:
  void showEvent(QShowEvent*) override { ensureMade(); }

 private:
  std::function<QWidget*(QWidget*)> make_;
};

namespace {
PlusHomeController& registered() { return platform::Services::findOrMake<PlusHomeController>(); }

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

PlusHomePage::PlusHomePage(QList<VwChannelVO> vwChannelVOS, QWidget* parent)
    : PlusHomePage(registered(), std::move(vwChannelVOS), parent) {}

PlusHomePage::PlusHomePage(PlusHomeController& controller, QList<VwChannelVO> vwChannelVOS, QWidget* parent)
    : QWidget(parent), controller_(controller), vwChannelVOS_(std::move(vwChannelVOS)) {
  setAutoFillBackground(true);
  header_ = new QWidget(this);
  auto* headerColumn = new QVBoxLayout(header_);
  headerColumn->setContentsMargins(0, 8, 0, 0);
  headerColumn->setSpacing(4);
  searchBar_ = new MySearchBar(header_);
  headerColumn->addWidget(searchBar_);
  auto* tabRow = new QWidget(header_);
  tabRow->setFixedHeight(home_style::kTabBarHeight);
  auto* tabLayout = new QHBoxLayout(tabRow);
  tabLayout->setContentsMargins(0, 0, 10, 0);
  tabs_ = new QTabBar(tabRow);
  tabs_->setDrawBase(false);
  tabs_->setExpanding(false);
  tabs_->setStyleSheet(
      QStringLiteral("QTabBar { background: transparent; } QTabBar::tab { background: transparent;"
                     " padding: 8px 12px; font-size: 16px; } QTabBar::tab:selected {"
                     " border-bottom: 2px solid black; font-weight: bold; }"));
  searchPill_ = new QToolButton(tabRow);
  MaterialIcon::applyTo(searchPill_, QStringLiteral("search"), 18);
  searchPill_->setFixedSize(40, 27);
  connect(searchPill_, &QToolButton::clicked, this, [this] { ComicSearchPage::open(this); });
  tabLayout->addWidget(tabs_, 3);
  tabLayout->addStretch(1);
  tabLayout->addWidget(searchPill_);
  headerColumn->addWidget(tabRow);
  body_ = new QWidget(this);

  // A tap on a tab moves the pages there; a swipe of the pages moves the tab.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    if (tabController_ && index >= 0 && index != tabController_->index()) tabController_->animateTo(index);
  });
  connect(&controller_, &PlusHomeController::buildersChanged, this, &PlusHomePage::rebuild);
  controller_.initData(vwChannelVOS_);
  rebuild();
}

void PlusHomePage::resizeEvent(QResizeEvent*) { place(); }

void PlusHomePage::place() {
  const int headerHeight = header_->sizeHint().height();
  header_->setGeometry(0, 0, width(), headerHeight);
  body_->setGeometry(0, headerHeight, width(), height() - headerHeight);
  if (tabView_) tabView_->setGeometry(body_->rect());
  // Behind the header and the top of the channel: half the screen.
  if (backgrounds_) {
    backgrounds_->setGeometry(0, 0, width(), height() / 2);
    backgrounds_->lower();
  }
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
  qDeleteAll(body_->children());
  {
    QSignalBlocker block(tabs_);
    while (tabs_->count() > 0) tabs_->removeTab(0);
  }
  const QList<VwChannelBuilder*>& builders = controller_.builders();
  if (builders.isEmpty()) {
    // A configuration without a channel to show: an empty page.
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
    QPointer<VwChannelBuilder> b = builder;
    QPointer<platform::PageController> outer = pageController_;
    auto* slot = new ChannelSlot(
        [b, outer](QWidget* parent) -> QWidget* {
          if (auto* general = qobject_cast<GeneralBuilder*>(b.data())) return new PlusPage(general, parent);
          if (auto* rank = qobject_cast<PlusRankBuilder*>(b.data())) return new PlusRankPage(outer, rank, parent);
          return nullptr;
        },
        nullptr);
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
  if (tabs_->currentIndex() != index) {
    QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(index);
  }
}
