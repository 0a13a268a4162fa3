/*
 * Stacks a title bar over a fallback view that takes the remaining height. Address and title are
 * read once, in the constructor, so the controller's onInit must have run before.
 */
#include "pages/browse/browse_page.h"

#include "common/widgets/back_app_bar.h"
#include "common/widgets/web_view_fallback_view.h"
#include "pages/browse/browse_controller.h"

#include <QVBoxLayout>

BrowsePage::BrowsePage(BrowseController& controller, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  appBar_ = new BackAppBar(controller.title(), this);
  fallback_ = new WebViewFallbackView(controller.url(), kMessage, this);
  column->addWidget(appBar_);
  column->addWidget(fallback_, 1);
}
