#pragma once
// A phone-sized window with a navigator whose one page is a big button that counts
// the clicks reaching it: the ground for views that open over the current page
// (tips, dialogs, overlays) and must or must not let pointers through.

#include <QPushButton>
#include <QWidget>

#include "platform/navigator.h"
#include "platform/route.h"

namespace testing_support {

struct PageWindow {
  PageWindow() {
    window.resize(375, 812);
    navigator = new platform::Navigator(&window);
    navigator->setGeometry(window.rect());
    navigator->push({"/page",
                     [this](const platform::Route&) -> QWidget* {
                       page = new QPushButton(QStringLiteral("page"));
                       QObject::connect(page, &QPushButton::clicked, [this] { ++pageClicks; });
                       return page;
                     },
                     nullptr});
  }

  QWidget window;
  platform::Navigator* navigator = nullptr;
  QPushButton* page = nullptr;
  int pageClicks = 0;
};

}  // namespace testing_support
