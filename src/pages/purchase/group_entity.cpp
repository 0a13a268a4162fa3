/*
 * Works out what can be bought for a locked chapter, at what price, and the request that pays for
 * it. The groups are built once from the book; typing a range then fills in the batch group's
 * prices and positions. Both the request and the unlocking after a purchase take the range from
 * there, so batchNumChange() has to run before either for a batch.
 */
#include "pages/purchase/group_entity.h"

#include "common/services/book_info_state.h"
#include "data/entities/book_status.h"

namespace {

QString text(const std::optional<qint64>& value) { return value ? QString::number(*value) : QStringLiteral("null"); }

}  // namespace

QString GroupEntity::toString() const {
  QString list = QStringLiteral("null");
  if (positions) {
    QStringList parts;
    for (qint64 p : *positions) parts << QString::number(p);
    list = QStringLiteral("[") + parts.join(QStringLiteral(", ")) + QStringLiteral("]");
  }
  // The arguments are filled in with one call, so a title that itself contains "%3" is left as it
  // is.
  return QStringLiteral("GroupEntity{value: %1, title: %2, price: %3, vipPrice: %4, positions: %5}")
      .arg(QString::number(value), title, text(price), text(vipPrice), list);
}

PurchaseOptions::PurchaseOptions(PurchaseResourcesObject object)
    : object_(std::move(object)), groups_(createGroupEntity(object_)) {}

QList<GroupEntity> PurchaseOptions::createGroupEntity(const PurchaseResourcesObject& object) {
  QList<GroupEntity> groups;
  // With no book, or an index outside its chapters, the single and batch groups are still made,
  // but without prices, and canPay() then refuses them. The whole book is offered only once it is
  // finished.
  const BookDetailResponse* book = object.pb ? &object.pb->book() : nullptr;
  const ChapterInfo* chapter = book && object.chapterIndex >= 0 && object.chapterIndex < book->chapterInfos.size()
                                   ? &book->chapterInfos[object.chapterIndex]
                                   : nullptr;
  groups << GroupEntity{GroupEntity::single, QStringLiteral("购买单章"), chapter ? chapter->price : std::nullopt,
                        chapter ? chapter->vipPrice : std::nullopt, std::nullopt};
  groups << GroupEntity{GroupEntity::batch, QStringLiteral("批量购买"), std::nullopt, std::nullopt, std::nullopt};
  if (book && bookStatusOf(book->bookStatus) == BookStatus::finished)
    groups << GroupEntity{GroupEntity::whole, QStringLiteral("整本购买"), book->price, book->vipPrice, std::nullopt};
  return groups;
}

const GroupEntity* PurchaseOptions::getGroupEntity(int value) const {
  // The pointer leads into groups_. Null is a normal answer, as for the whole book while it is
  // unfinished.
  for (const GroupEntity& g : groups_)
    if (g.value == value) return &g;
  return nullptr;
}

GroupEntity* PurchaseOptions::group(int value) { return const_cast<GroupEntity*>(getGroupEntity(value)); }

std::optional<qint64> PurchaseOptions::selectPrice(bool vip) const {
  const GroupEntity* g = selectGroupEntity();
  if (!g) return std::nullopt;
  return vip ? g->vipPrice : g->price;
}

bool PurchaseOptions::notEnough(std::optional<qint64> balance, bool vip) const {
  // An unknown balance and an unknown price both count as 0. Balance unknown with price 30 is not
  // enough; an unknown price is never too much, which is why canPay() also asks for a price that
  // is present and not 0.
  return balance.value_or(0) < selectPrice(vip).value_or(0);
}

bool PurchaseOptions::canPay(std::optional<qint64> balance, bool vip) const {
  const std::optional<qint64> price = selectPrice(vip);
  return !notEnough(balance, vip) && price && *price != 0;
}

void PurchaseOptions::batchNumChange(const QString& startText, const QString& endText) {
  GroupEntity* batch = group(GroupEntity::batch);
  if (!batch) return;
  bool startOk = false, endOk = false;
  const qint64 start = startText.toLongLong(&startOk);
  const qint64 end = endText.toLongLong(&endOk);
  // Read from the book's state now: chapters bought since the sheet opened cost nothing.
  const QList<ChapterInfo> chapters = object_.pb ? object_.pb->book().chapterInfos : QList<ChapterInfo>{};
  const qint64 count = chapters.size();
  // A range that can't be read or lies outside the book clears both prices, which blocks payment.
  // An end beyond the last chapter is allowed and cut below.
  if (startText.isEmpty() || endText.isEmpty() || !startOk || !endOk || end < start || end <= 0 || start > count) {
    batch->price.reset();
    batch->vipPrice.reset();
    return;
  }
  const qint64 last = std::min(end, count);
  // Typed numbers count from 1 and include the end; the loop counts from 0 and excludes it. In a
  // book of 10, "3" to "5" gives first 2 and last 5, so indexes 2, 3 and 4; "8" to "50" gives 7
  // and 10.
  const qint64 first = start <= 0 ? 0 : start - 1;
  qint64 price = 0, vipPrice = 0;
  for (qint64 i = first; i < last; ++i) {
    const ChapterInfo& c = chapters[i];
    if (!isLocked(c.lockIconStatus)) continue;  // already owned
    price += c.price.value_or(0);
    vipPrice += c.vipPrice.value_or(0);
  }
  batch->price = price;
  batch->vipPrice = vipPrice;
  batch->positions = QList<qint64>{first, last};
}

PaymentRequest PurchaseOptions::paymentRequest() const {
  PaymentRequest request;
  // A plain cast, so the group values and PaymentType must keep the same numbers.
  request.type = static_cast<PaymentType>(selected_);
  if (object_.pb) {
    const BookDetailResponse& book = object_.pb->book();
    request.bookId = book.bookId;
    if (object_.chapterIndex >= 0 && object_.chapterIndex < book.chapterInfos.size())
      request.itemId = book.chapterInfos[object_.chapterIndex].chapterId;
  }
  if (selected_ == GroupEntity::batch)
    if (const GroupEntity* g = selectGroupEntity()) request.positions = g->positions;
  return request;
}

bool PurchaseOptions::lockedChapterOwned() const {
  if (!object_.pb) return false;
  const QList<ChapterInfo>& chapters = object_.pb->book().chapterInfos;
  if (object_.chapterIndex < 0 || object_.chapterIndex >= chapters.size()) return false;
  // Reads the status from the book's state at the call, so a purchase made meanwhile is seen. A
  // missing book or chapter counts as not owned.
  return !isLocked(chapters[object_.chapterIndex].lockIconStatus);
}

void PurchaseOptions::markBought() {
  if (selected_ != GroupEntity::batch || !object_.pb) return;
  const GroupEntity* g = selectGroupEntity();
  if (!g || !g->positions || g->positions->size() != 2) return;
  // Positions are already counted from 0 with the end excluded, so they are used unchanged. They
  // are held to the current list again because it may have changed length since the range was
  // typed.
  const qint64 last = std::min<qint64>((*g->positions)[1], object_.pb->book().chapterInfos.size());
  for (qint64 i = std::max<qint64>(0, (*g->positions)[0]); i < last; ++i) {
    object_.pb->updateChapter(
        int(i), [](ChapterInfo& chapter) { chapter.lockIconStatus = afterPurchase(chapter.lockIconStatus); });
  }
}
