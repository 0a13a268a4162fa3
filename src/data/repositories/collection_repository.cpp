#include "data/repositories/collection_repository.h"

#include "common/utils/net/http_util.h"
#include "data/entities/wire/json_writer.h"
#include "data/repositories/answer.h"

namespace {
const QString kObtainUserCollectsBookIds = QStringLiteral("portal/obtainUserCollectsBookIds");
const QString kDoCollect = QStringLiteral("portal/doCollect");
const QString kCancelCollection = QStringLiteral("portal/cancelCollection");
}  // namespace

QCoro::Task<QStringList> CollectionRepository::obtainUserCollectsBookIds() {
  const ResponseInfo info = co_await HttpUtil::instance().get(kObtainUserCollectsBookIds);
  co_return answer::texts(info, kObtainUserCollectsBookIds);
}

QCoro::Task<> CollectionRepository::doCollect(QString bookId) {
  co_await HttpUtil::instance().get(kDoCollect, wire::Writer().text("bookId", bookId).take());
}

QCoro::Task<> CollectionRepository::cancelCollection(QString bookId) {
  co_await HttpUtil::instance().get(kCancelCollection, wire::Writer().text("bookId", bookId).take());
}
