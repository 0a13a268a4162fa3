#include "pages/home/plus_home_page.h"

#include "common/values/i18n/translation.h"
#include "common/widgets/appbar_header_pages.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/my_search_bar.h"
#include "pages/home/home_style.h"
#include "pages/home/plus_home_controller.h"
#include "pages/home/plus_page.h"
#include "pages/home/plus_rank_page.h"
#include "pages/scout/comic_search_page.h"
#include "platform/services.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
PlusHomeController& registered() { return platform::Services::findOrMake<PlusHomeController>(); }

// The header background of a channel: the banner's dominant colour, its blurred picture, or white.
QWidget* backgroundFor(VwChannelBuilder* builder, QWidget* parent) {
  if (auto* general = qobject_cast<GeneralBuilder*>(builder)) {
    BannerBuilder* banner = general->bannerBuilder();
    if (banner->kind() == BannerBuilder::Kind::fraction)
      return new AppbarImageHeaderPage(banner->currentImage(), parent);
    if (banner->kind() == BannerBuilder::Kind::ordinary)
      return new AppbarImageColorBgHeaderPage(banner->currentImage(), 0, parent);
  }
  return new AppbarColorBgHeaderPage(parent);
}
}  // namespace

PlusHomePage::PlusHomePage(QList<VwChannelVO> vwChannelVOS, QWidget* parent)
    : PlusHomePage(registered(), std::move(vwChannelVOS), parent) {}

PlusHomePage::PlusHomePage(PlusHomeController& controller, QList<VwChannelVO> vwChannelVOS, QWidget* parent)
    : QWidget(parent), controller_(controller), vwChannelVOS_(std::move(vwChannelVOS)) {
  setAutoFillBackground(true);
  backgrounds_ = new QStackedWidget(this);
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
  pages_ = new QStackedWidget(this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(header_);
  column->addWidget(pages_, 1);
  backgrounds_->lower();

  connect(tabs_, &QTabBar::currentChanged, this, &PlusHomePage::showChannel);
  connect(&controller_, &PlusHomeController::buildersChanged, this, &PlusHomePage::rebuild);
  controller_.initData(vwChannelVOS_);
  rebuild();
}

void PlusHomePage::resizeEvent(QResizeEvent*) {
  // Behind the header and the top of the channel: half the screen.
  backgrounds_->setGeometry(0, 0, width(), height() / 2);
  backgrounds_->lower();
}

QWidget* PlusHomePage::currentChannel() const { return pages_->currentWidget(); }

void PlusHomePage::rebuild() {
  QSignalBlocker block(tabs_);
  while (tabs_->count() > 0) tabs_->removeTab(0);
  while (pages_->count() > 0) {
    QWidget* w = pages_->widget(0);
    pages_->removeWidget(w);
    w->deleteLater();
  }
  while (backgrounds_->count() > 0) {
    QWidget* w = backgrounds_->widget(0);
    backgrounds_->removeWidget(w);
    w->deleteLater();
  }
  made_.clear();
  const QList<VwChannelBuilder*>& builders = controller_.builders();
  if (builders.isEmpty()) {
    // A configuration without a channel to show: an empty page.
    auto* empty = new QWidget(pages_);
    pages_->addWidget(empty);
    return;
  }
  for (VwChannelBuilder* builder : builders) {
    const std::optional<QString> name = builder->channel().channelName;
    tabs_->addTab(name ? Translation::tr(*name) : QString());
    auto* slot = new QWidget(pages_);  // the channel page is made when its tab is first shown
    new QVBoxLayout(slot);
    slot->layout()->setContentsMargins(0, 0, 0, 0);
    pages_->addWidget(slot);
    made_ << QPointer<QWidget>();
    backgrounds_->addWidget(backgroundFor(builder, backgrounds_));
  }
  block.unblock();
  showChannel(0);
}

void PlusHomePage::showChannel(int index) {
  const QList<VwChannelBuilder*>& builders = controller_.builders();
  if (index < 0 || index >= builders.size() || index >= pages_->count()) return;
  if (!made_[index]) {
    QWidget* slot = pages_->widget(index);
    QWidget* page = nullptr;
    if (auto* general = qobject_cast<GeneralBuilder*>(builders[index])) {
      page = new PlusPage(general, slot);
    } else if (auto* rank = qobject_cast<PlusRankBuilder*>(builders[index])) {
      page = new PlusRankPage(rank, slot);
    }
    if (page) slot->layout()->addWidget(page);
    made_[index] = page;
  }
  pages_->setCurrentIndex(index);
  backgrounds_->setCurrentIndex(index);
  if (tabs_->currentIndex() != index) tabs_->setCurrentIndex(index);
}
