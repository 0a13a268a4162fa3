/*
 * Rebuilds the channel builders when a different, non-empty channel list arrives, and announces
 * them once the new list is complete.
 */
#include "pages/home/plus_home_controller.h"

PlusHomeController::~PlusHomeController() = default;

void PlusHomeController::initData(const QList<VwChannelVO>& channels) {
  if (channels.isEmpty() || channels_ == channels) return;
  channels_ = channels;
  // The old builders go with their banners' current-image observables.
  for (VwChannelBuilder* builder : std::as_const(builders_)) builder->deleteLater();
  // Deletion is deferred, so the list must drop its old pointers here.
  builders_.clear();
  for (const VwChannelVO& channel : channels) {
    if (channel.channelType == 1) builders_ << new GeneralBuilder(channel, this);
    if (channel.channelType == 2) builders_ << new PlusRankBuilder(channel, this);
  }
  emit buildersChanged();
}
