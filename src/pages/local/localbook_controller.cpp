#include "pages/local/localbook_controller.h"

#include "common/values/logger.h"

QCoro::Task<bool> LocalbookController::verifyImportBookPermissions(std::optional<ImportPageConfig> config) {
  if (!config) {
    logger().info(QStringLiteral("no import configuration: import refused"));
    co_return false;
  }
  co_return true;
}

QCoro::Task<> LocalbookController::importBook(QList<MyFile> files) {
  QStringList names;
  for (const MyFile& file : files) names << file.name;
  logger().info(QStringLiteral("import not available yet: ") + names.join(QStringLiteral(", ")));
  co_return;
}
