#include "platform/kept_page_slot.h"

#include <QVBoxLayout>

namespace platform {

KeptPageSlot::KeptPageSlot(QWidget* page, QWidget* keeper, QWidget* parent)
    : QWidget(parent), page_(page), keeper_(keeper) {
  // A layout, so that a page placed after the pager was sized still fills its slot.
  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(0, 0, 0, 0);
  if (page_) {
    fill->addWidget(page_);
    page_->show();
  }
}

KeptPageSlot::~KeptPageSlot() {
  // A page that another slot took over meanwhile is that slot's to give back.
  if (page_ && keeper_ && page_->parentWidget() == this) {
    page_->hide();
    page_->setParent(keeper_);
  }
}

}  // namespace platform
