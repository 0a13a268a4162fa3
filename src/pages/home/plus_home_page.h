#pragma once
// The home tab over the server's channels. Its channels' screens are not built
// yet: the page names itself.

#include "common/widgets/placeholder_page.h"
#include "data/entities/page_config.h"

class PlusHomePage : public PlaceholderPage {
 public:
  explicit PlusHomePage(QList<VwChannelVO> vwChannelVOS, QWidget* parent = nullptr);
  const QList<VwChannelVO>& vwChannelVOS() const { return vwChannelVOS_; }

 private:
  QList<VwChannelVO> vwChannelVOS_;
};
