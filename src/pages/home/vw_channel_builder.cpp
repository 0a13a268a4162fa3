/*
 * Holds the loading state behind the home channels. A general channel leaves its loading to a
 * LoadListHelper and its slides to a BannerBuilder, which turns banners into slides and tracks the
 * current picture. A rank channel sends no request: it takes labels and subjects from its child
 * channels and signals when segments were added. In both, initData does nothing once there is
 * something loaded or under way, while loadList runs again on every call.
 */
#include "pages/home/vw_channel_builder.h"

#include <QPointer>

#include <cmath>

std::optional<Movies> Movies::from(const Banner& banner) {
  if (!banner.picUrl || !banner.linkUrl || !banner.note) return std::nullopt;
  const QStringList parts = banner.linkUrl->split(QLatin1Char('/'));
  // A link "a/12" gives the prefix "a" and the book id "12"; "a" and "a/" give no slide.
  if (parts.size() < 2 || parts[1].isEmpty()) return std::nullopt;
  return Movies{NetworkImageRef{*banner.picUrl}, parts[1], parts[0], *banner.note, *banner.picUrl};
}

BannerBuilder::Kind BannerBuilder::kindOf(const std::optional<qint64>& bannerType) {
  // An empty optional equals neither number, so a channel without a type counts as ordinary.
  if (bannerType == 0) return Kind::none;
  if (bannerType == 1) return Kind::fraction;
  return Kind::ordinary;
}

BannerBuilder::BannerBuilder(const VwChannelVO& channel, QObject* parent)
    : QObject(parent), kind_(kindOf(channel.bannerType)) {
  // This kind keeps a null currentImage_ and no items, which setCurrent checks before using them.
  if (kind_ == Kind::none) return;
  currentImage_ = new HeaderImage(std::nullopt, this);
  // Slides keep the banner order; a full-width slide's header colour is taken as it
  // becomes known (a stored one at once), so every slide shows on a first run too.
  for (const Banner& banner : channel.banner) {
    if (auto slide = Movies::from(banner)) items_ << *slide;
  }
  if (kind_ == Kind::ordinary) {
    for (const Movies& slide : std::as_const(items_)) {
      const NetworkImageRef image = slide.imageProvider;
      if (AppbarImageColorBgHeaderPage::cacheColor().contains(image)) continue;
      QCoro::connect(AppbarImageColorBgHeaderPage::calculationCache(image, slide.picUrl), this,
                     [image](const std::optional<QColor>& color) {
                       AppbarImageColorBgHeaderPage::cacheColor().put(image, color);
                     });
    }
  }
}

void BannerBuilder::resetLimit() { setCurrent(0); }

void BannerBuilder::setCurrent(int index) {
  if (!currentImage_ || items_.isEmpty()) return;
  currentImage_->set(items_.at(std::clamp(index, 0, int(items_.size()) - 1)).imageProvider);
}

// A 375 x 812 screen gives 225 wide and about 307 high. On 1000 x 600 the height limit of 252
// decides, and the width shrinks to 184.8.
QSizeF BannerBuilder::fractionSlideSize(QSizeF screen) {
  const double a = std::min(0.6 * screen.width(), 300.0);
  const double h = std::min(a * 15 / 11, std::min(0.42 * screen.height(), 300.0 * 15 / 11));
  return {h * 11 / 15, h};
}

GeneralBuilder::GeneralBuilder(VwChannelVO channel, QObject* parent)
    : VwChannelBuilder(channel, parent),
      loadListHelper_(new LoadListHelper(this, channel, this)),
      bannerBuilder_(new BannerBuilder(channel, this)) {}

QCoro::Task<> GeneralBuilder::initData() {
  if (loadListHelper_->started()) co_return;
  co_await loadList();
}

QCoro::Task<> GeneralBuilder::loadList() {
  loadListHelper_->rest();
  co_await loadListHelper_->loadMore();
}

QCoro::Task<bool> GeneralBuilder::skipNext(RefreshType) { co_return co_await loadListHelper_->loadMore(); }

QCoro::Task<> PlusRankBuilder::initData() {
  if (!pages_.isEmpty()) co_return;
  co_await loadList();
}

QCoro::Task<> PlusRankBuilder::loadList() {
  const QList<VwChannelVO>& children = channel().children;
  bool added = false;
  for (int i = 0; i < children.size(); ++i) {
    if (titles_.contains(i)) continue;
    const VwChannelVO& child = children[i];
    // A child without its label, code or subject ends the segments here.
    if (!child.channelName || !child.channelCode || child.subjects.isEmpty()) break;
    pages_ << child.subjects.front();
    titles_.insert(i, *child.channelName);
    added = true;
  }
  if (added) emit segmentsChanged();
  co_return;
}
