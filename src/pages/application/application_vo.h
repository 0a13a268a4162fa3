#pragma once
// One bottom tab of the shell, as data: the server's page entry and its item on
// the bar (with the unread badge of the mine tab). Its page is made by
// ApplicationTabFactory.

#include "common/widgets/application_bottom_navigation_item.h"
#include "data/entities/page_config.h"

// The page types the shell tells apart; any other type is the mine tab.
namespace ApplicationPageType {
constexpr qint64 home = 1;
constexpr qint64 local = 2;
constexpr qint64 shelf = 3;
}  // namespace ApplicationPageType

struct ApplicationVO {
  VwPageVO page;
  // Icons, label, the sign-in flag and, for the mine tab, the unread badge.
  ApplicationBottomNavigationItem item;

  qint64 pageType() const { return page.pageType.value_or(0); }
};
