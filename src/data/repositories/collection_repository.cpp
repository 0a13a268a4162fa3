/*
 * Cuts one page out of the collected ids, fetches its cards from two sources and puts them back in
 * shelf order. serviceCards asks the server for ids that are not imported books, localCards reads
 * the imported ones from the local table, and collects joins both lists. Neither helper reports an
 * id it found no card for, so a page can hold fewer cards than ids. The other calls go straight to
 * the server and change nothing stored locally.
 */
#include "data/repositories/collection_repository.h"

#include "data/entities/book_type.h"
#include "data/entities/wire/json_writer.h"
#include "data/modle/local_book.h"
#include "data/net/http_util.h"
#include "data/repositories/answer.h"
#include "data/repositories/signed_in_user.h"
#include "data/service/database/database_service.h"

namespace {
const QString kObtainUserCollectsBookIds = QStringLiteral("portal/obtainUserCollectsBookIds");
const QString kDoCollect = QStringLiteral("portal/doCollect");
const QString kCancelCollection = QStringLiteral("portal/cancelCollection");
const QString kClassPageByBookIds = QStringLiteral("portal/classPageByBookIds");

QCoro::Task<QList<ClassPage>> serviceCards(QStringList bookIds) {
  // The emptiness test comes first, so SignedInUser::find, which throws when no user service runs,
  // is reached only when there are ids to ask for.
  if (bookIds.isEmpty() || !SignedInUser::find().isLogin()) co_return QList<ClassPage>();
  const ClassPageByBookIdsRequest request{.bookIds = std::move(bookIds)};
  const ResponseInfo info = co_await HttpUtil::instance().get(kClassPageByBookIds, request.toJson());
  co_return answer::record<ClassPageResponse>(info, kClassPageByBookIds).list;
}

QCoro::Task<QList<ClassPage>> localCards(QStringList bookIds) {
  QList<ClassPage> cards;
  if (bookIds.isEmpty()) co_return cards;
  std::vector<DbValue> ids(bookIds.begin(), bookIds.end());
  const std::vector<LocalBook> rows =
      co_await DatabaseService::selectIn(LocalBook{}, std::move(ids), QStringLiteral("book_id"));
  for (const LocalBook& row : rows) cards << row.convert2ClassPage();
  co_return cards;
}
}  // namespace

QCoro::Task<QStringList> CollectionRepository::obtainUserCollectsBookIds() {
  const ResponseInfo info = co_await HttpUtil::instance().get(kObtainUserCollectsBookIds);
  co_return answer::texts(info, kObtainUserCollectsBookIds);
}

// The envelope is dropped unread, so a refusal carried in its code does not reach the caller.
QCoro::Task<> CollectionRepository::doCollect(QString bookId) {
  co_await HttpUtil::instance().get(kDoCollect, wire::Writer().text("bookId", bookId).take());
}

QCoro::Task<> CollectionRepository::cancelCollection(QString bookId) {
  co_await HttpUtil::instance().get(kCancelCollection, wire::Writer().text("bookId", bookId).take());
}

QCoro::Task<ClassPageResponse> CollectionRepository::collects(CollectsRequest request, QStringList collected) {
  const qint64 pageNum = request.pageNum.value_or(1);
  // Page 3 starts at index 20: of 25 collected ids, mid takes the five left. Page 4 would start at
  // 30 and answers no cards.
  const qint64 first = (pageNum - 1) * kPageSize;
  if (pageNum < 1 || first >= collected.size()) co_return ClassPageResponse{};
  const QStringList page = collected.mid(first, kPageSize);

  QStringList remote;
  QStringList local;
  for (const QString& id : page) (isLocalBook(id) ? local : remote) << id;
  QList<ClassPage> cards = co_await serviceCards(remote);
  QList<ClassPage> imported = co_await localCards(local);
  cards << imported;

  // A card the page did not ask for comes first, as its position is unknown.
  const auto position = [&page](const ClassPage& card) { return card.bookId ? page.indexOf(*card.bookId) : -1; };
  // With b imported, the page a, b, c arrives as a, c, b and is sorted back to a, b, c.
  std::stable_sort(cards.begin(), cards.end(),
                   [&](const ClassPage& a, const ClassPage& b) { return position(a) < position(b); });
  co_return ClassPageResponse{.list = std::move(cards)};
}
