/*
 * Fills the table of sheet makers first, because the host takes it by move when constructed.
 */
#include "pages/global/page_hosts.h"

#include "common/utils/pop/page_host.h"
#include "pages/comment/comment_plugins.h"
#include "pages/purchase/purchase_resources_widget.h"

PageHost* makePageHost() {
  PageHost::Sheets sheets;
  sheets.purchase = &makePurchaseSheet;
  CommentPlugins::addPopUpComments(sheets);
  return new PageHost(std::move(sheets));
}
