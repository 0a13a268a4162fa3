#pragma once
// The shelf tab. Its grid of collected books is not built yet: the page names itself.

#include "common/widgets/placeholder_page.h"

class ShelfPage : public PlaceholderPage {
 public:
  explicit ShelfPage(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("ShelfPage"), parent) {}
};
