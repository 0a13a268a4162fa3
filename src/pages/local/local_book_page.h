#pragma once
// The local shelf tab of imported books: the import tile, then one tile per
// book, newest first, with the veils of the imports that are running.

#include "data/entities/page_config.h"
#include "pages/local/localbook_controller.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class OfflineGrid;

class LocalBookPage : public QWidget {
  Q_OBJECT

 public:
  LocalBookPage(LocalbookController& controller, ImportPageConfig importPageConfig, QWidget* parent = nullptr);
  const ImportPageConfig& importPageConfig() const { return importPageConfig_; }

  OfflineGrid* grid() const { return grid_; }
  LocalbookController* controller() const { return controller_; }

 private:
  void rebuild();

  ImportPageConfig importPageConfig_;
  QPointer<LocalbookController> controller_;
  OfflineGrid* grid_ = nullptr;
};
