#pragma once
// One bottom tab of the shell: the server's page entry, how its page is made and
// its item on the bar.

#include "common/widgets/application_bottom_navigation.h"
#include "data/entities/page_config.h"

#include <functional>

class QWidget;

struct ApplicationVO {
  VwPageVO page;
  // Makes the tab's page; the bar page takes what it answers.
  std::function<QWidget*()> makeView;
  // Icons, label, the sign-in flag and, for the mine tab, the unread badge.
  ApplicationBottomNavigationItem item;

  qint64 pageType() const { return page.pageType.value_or(0); }
};
