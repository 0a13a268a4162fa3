#pragma once
// One item of the bottom navigation bar, as data: what the bar shows for a tab.

#include <QPointer>
#include <QString>

#include "platform/observable.h"

struct ApplicationBottomNavigationItem {
  QString icon;        // icon font name, shown while not selected
  QString activeIcon;  // shown while selected
  QString title;
  bool needLogin = false;
  // The unread count shown as a badge; none for most tabs.
  QPointer<platform::ObservableInt> badge;
};
