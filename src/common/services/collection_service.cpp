/*
 * Holds the shelf as an ordered id list and a flag that says whether the list belongs to the
 * signed-in account. onInit restores both from storage; the later operations first pass through
 * obtainUserCollectsBookIds, which loads only while the flag is down. Adding and removing change
 * the list, store it and emit shelfChanged before the service is told, so views need not wait for
 * the network. markNotLoaded lowers the flag but leaves the ids, which is why isCollected checks
 * more than the list.
 */
#include "common/services/collection_service.h"

#include "common/services/storage_service.h"
#include "common/services/user_service.h"
#include "common/utils/tools/detached.h"
#include "common/utils/tools/tips.h"
#include "data/entities/book_type.h"
#include "data/entities/wire/json_reader.h"
#include "data/entities/wire/json_writer.h"
#include "data/repositories/collection_repository.h"
#include "platform/logger.h"
#include "platform/services.h"

namespace {

QString storedOwner() { return StorageService::to().getString(QLatin1String(StorageKeys::kUserCollectsBookIdsOwner)); }

// One element that is not a string rejects the whole array: ["12", 7] gives no list rather than
// one with only "12". An empty array is valid and gives an empty list.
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

QString encodeIds(const QStringList& ids) {
  wire::Json json = wire::Json::array();
  for (const QString& id : ids) json.push_back(id.toStdString());
  return QString::fromStdString(wire::dump(json));
}

}  // namespace

CollectionService::CollectionService() = default;

CollectionService::~CollectionService() = default;

CollectionService& CollectionService::to() { return platform::Services::find<CollectionService>(); }

bool CollectionService::isCollected(const QString& bookId) const {
  const auto* users = platform::Services::tryFind<UserService>();
  return users && users->isLogin() && loaded_ && ifContains(bookId);
}

void CollectionService::markNotLoaded() {
  if (!loaded_) return;
  loaded_ = false;
  emit shelfChanged();
}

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
  // A missing or empty user id must not match, because store writes an empty owner for an account
  // without an id, and the two would compare equal.
  loaded_ = UserService::to().isLogin() && userId && !userId->isEmpty() && *userId == storedOwner();
  emit shelfChanged();
}

QCoro::Task<> CollectionService::obtainUserCollectsBookIds() {
  // The flag rises only after an answer, so two callers at the same moment both send the request;
  // the first answer is kept and the second dropped.
  if (!UserService::to().isLogin() || loaded_) co_return;
  const std::optional<QString> askedFor = UserService::to().userId();
  QStringList ids = co_await CollectionRepository::obtainUserCollectsBookIds();
  // An answer that arrives after another load, or after the account changed, would
  // overwrite newer changes or another account's list.
  if (loaded_ || !UserService::to().isLogin() || UserService::to().userId() != askedFor) co_return;
  ids_ = std::move(ids);
  store();
  // Raised before the signal, because BookInfoState answers it by calling isCollected, which is
  // false while the flag is down.
  loaded_ = true;
  emit shelfChanged();
}

QCoro::Task<bool> CollectionService::prepareData() {
  if (!UserService::to().isLogin()) {
    Tips::tip(QStringLiteral("未登录"), QStringLiteral("您需要先登录吆!"));
    co_return false;
  }
  try {
    co_await obtainUserCollectsBookIds();
  } catch (const std::exception& error) {
    logger().info(QStringLiteral("the shelf ids did not load: ") + QString::fromUtf8(error.what()));
  }
  // Can be false without an exception too: when the account changed during the wait, the answer
  // was dropped.
  co_return loaded_;
}

QCoro::Task<ClassPageResponse> CollectionService::collects(CollectsRequest request) {
  co_await obtainUserCollectsBookIds();
  // A copy, so a book added or removed while the page is being fetched does not alter the list
  // this request works with.
  QStringList collected = to().ids();
  ClassPageResponse page = co_await CollectionRepository::collects(std::move(request), std::move(collected));
  co_return page;
}

QCoro::Task<bool> CollectionService::doCollection(QString bookId) {
  const bool ready = co_await prepareData();
  if (!ready) co_return false;
  // The shelf is a set: a book collected twice would stay on the shelf after one removal.
  if (!ids_.contains(bookId)) ids_.append(bookId);
  store();
  emit shelfChanged();
  if (!isLocalBook(bookId)) detached(CollectionRepository::doCollect(bookId), QStringLiteral("doCollect"));
  co_return true;
}

QCoro::Task<bool> CollectionService::cancelCollection(QString bookId) {
  const bool ready = co_await prepareData();
  if (!ready) co_return false;
  // An id that is not on the shelf leaves the list as it is, but the steps below still run.
  ids_.removeOne(bookId);
  store();
  emit shelfChanged();
  if (!isLocalBook(bookId)) {
    detached(CollectionRepository::cancelCollection(bookId), QStringLiteral("cancelCollection"));
  }
  co_return true;
}

// The owner is written with the ids because onInit compares it with the signed-in account before
// it counts the list as loaded.
void CollectionService::store() const {
  StorageService& storage = StorageService::to();
  storage.setString(QLatin1String(StorageKeys::kUserCollectsBookIds), encodeIds(ids_));
  storage.setString(QLatin1String(StorageKeys::kUserCollectsBookIdsOwner),
                    UserService::to().userId().value_or(QString()));
}
