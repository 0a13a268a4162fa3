#pragma once
// The local shelf's controller, registered by the shell's binding and living as
// long as the shell. The shell hands it the files opened with the client. The
// import itself comes with the local shelf: until then the limits are not counted
// and importing only notes the files.

#include "common/utils/tools/my_file.h"
#include "data/entities/page_config.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

class LocalbookController {
 public:
  LocalbookController() = default;
  virtual ~LocalbookController() = default;

  // Whether the shelf may take more imported books under `config`; refused without one.
  virtual QCoro::Task<bool> verifyImportBookPermissions(std::optional<ImportPageConfig> config);
  // Imports the files as books, grouped by kind. Callers do not wait for it.
  virtual QCoro::Task<> importBook(QList<MyFile> files);
};
