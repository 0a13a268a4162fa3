#pragma once
// The mine tab, with the unread-message count the shell keeps for it (none when
// the server turns the paid parts off). Its screen is not built yet: the page
// names itself.

#include "common/widgets/placeholder_page.h"
#include "data/entities/page_config.h"
#include "platform/observable.h"

#include <QPointer>

class MinePage : public PlaceholderPage {
 public:
  MinePage(MyPageConfig myPageConfig, platform::ObservableInt* unread, QWidget* parent = nullptr)
      : PlaceholderPage(QStringLiteral("MinePage"), parent), myPageConfig_(std::move(myPageConfig)), unread_(unread) {}
  const MyPageConfig& myPageConfig() const { return myPageConfig_; }
  platform::ObservableInt* unread() const { return unread_; }

 private:
  MyPageConfig myPageConfig_;
  QPointer<platform::ObservableInt> unread_;
};
