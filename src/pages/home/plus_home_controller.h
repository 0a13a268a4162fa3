#pragma once
// The home tab's controller, registered by the shell's binding and living as long
// as the shell: one channel builder per known channel of the page configuration,
// which keep each channel's loaded content for the run.

#include "data/entities/page_config.h"
#include "pages/home/vw_channel_builder.h"

#include <QList>
#include <QObject>

#include <optional>

class PlusHomeController : public QObject {
  Q_OBJECT

 public:
  PlusHomeController() = default;
  ~PlusHomeController() override;

  // Builds the builders: general channels (type 1) and rank channels (type 2), in order.
  // An empty list or the list of the last build changes nothing.
  void initData(const QList<VwChannelVO>& channels);
  const QList<VwChannelBuilder*>& builders() const { return builders_; }

 signals:
  void buildersChanged();

 private:
  QList<VwChannelBuilder*> builders_;
  std::optional<QList<VwChannelVO>> channels_;
};
