#pragma once
// Lets an inner pager inside an outer one hand a swipe past its first or last page on
// to the outer pager (the rank tab's sub-tabs inside the home tabs).

#include <QPointer>

#include <memory>

#include "platform/page_view.h"
#include "platform/scroll_notification.h"

class PageViewScrollUtils {
 public:
  PageViewScrollUtils(platform::PageController* inner, platform::PageController* outer);
  ~PageViewScrollUtils();

  // Given every scroll notification of the inner pager and its number of pages; true
  // stops the notification from reaching the views above.
  bool handleNotification(const platform::ScrollNotification& notification, int pageCount);
  bool isHandingOver() const { return drag_ != nullptr; }

 private:
  QPointer<platform::PageController> inner_;
  QPointer<platform::PageController> outer_;
  std::unique_ptr<platform::Drag> drag_;
};
