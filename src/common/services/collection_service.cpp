#include "common/services/collection_service.h"

#include "common/services/storage_service.h"
#include "common/services/user_service.h"
#include "common/values/logger.h"
#include "data/entities/wire/json_reader.h"
#include "platform/services.h"

namespace {

QString storedOwner() { return StorageService::to().getString(QLatin1String(StorageKeys::kUserCollectsBookIdsOwner)); }

std::optional<QStringList> decodeIds(const QString& text) {
  auto json = wire::parse(text.toStdString());
  if (!json || !json->is_array()) return std::nullopt;
  QStringList ids;
  for (const wire::Json& id : *json) {
    if (!id.is_string()) return std::nullopt;
    ids << QString::fromStdString(id.get<std::string>());
  }
  return ids;
}

}  // namespace

CollectionService::CollectionService() = default;

CollectionService::~CollectionService() = default;

CollectionService& CollectionService::to() { return platform::Services::find<CollectionService>(); }

void CollectionService::onInit() {
  const QString stored = StorageService::to().getString(QLatin1String(StorageKeys::kUserCollectsBookIds));
  if (stored.isEmpty()) return;
  std::optional<QStringList> ids = decodeIds(stored);
  if (!ids) {
    logger().error(QStringLiteral("the stored shelf ids cannot be read; they load again at sign-in"));
    return;
  }
  ids_ = std::move(*ids);
  // Another account's list, or one stored before anybody signed in, is only shown until the next load.
  const std::optional<QString> userId = UserService::to().userId();
  loaded_ = UserService::to().isLogin() && userId && !userId->isEmpty() && *userId == storedOwner();
}
