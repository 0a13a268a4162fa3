#include "pages/application/application_tab_factory.h"

#include "pages/application/application_vo.h"
#include "pages/home/plus_home_page.h"
#include "pages/local/local_book_page.h"
#include "pages/mine/mine_page.h"
#include "pages/shelf/shelf_page.h"

QWidget* ApplicationTabFactory::makePage(const ApplicationVO& tab) {
  switch (tab.pageType()) {
    case ApplicationPageType::home:
      return new PlusHomePage(tab.page.vwChannelVOS);
    case ApplicationPageType::local:
      return new LocalBookPage(tab.page.importPageConfig);
    case ApplicationPageType::shelf:
      return new ShelfPage;
    default:
      return new MinePage(tab.page.myPageConfig, tab.item.badge);
  }
}
