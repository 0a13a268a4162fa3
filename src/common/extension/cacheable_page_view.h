#pragma once
// The toolkit's page view with a large cache: five viewports of pages stay built on
// each side of the visible one; horizontal, snapping, clamped, without scrollbars.

#include "platform/page_view.h"

class CacheablePageView : public platform::PageView {
  Q_OBJECT

 public:
  static constexpr double kCachedViewports = 5.0;

  static CacheablePageView* builder(platform::PageController* controller, platform::ItemBuilder itemBuilder,
                                    int itemCount, QWidget* parent = nullptr);

 private:
  CacheablePageView(platform::PageController* controller, platform::ItemBuilder itemBuilder, int itemCount,
                    QWidget* parent);
  int lastReportedPage_ = 0;
};
