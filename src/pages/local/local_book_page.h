#pragma once
// The local shelf tab of imported books. Its tiles are not built yet: the page
// names itself.

#include "common/widgets/placeholder_page.h"
#include "data/entities/page_config.h"

class LocalBookPage : public PlaceholderPage {
 public:
  explicit LocalBookPage(ImportPageConfig importPageConfig, QWidget* parent = nullptr)
      : PlaceholderPage(QStringLiteral("LocalBookPage"), parent), importPageConfig_(std::move(importPageConfig)) {}
  const ImportPageConfig& importPageConfig() const { return importPageConfig_; }

 private:
  ImportPageConfig importPageConfig_;
};
