/*
 * Builds the requests for a bottom sheet, each with its type and payload, and writes them out as
 * text.
 */
#include "common/utils/pop/bottom_pop_event.h"

#include "common/services/book_info_state.h"
#include "common/utils/pop/page_host.h"

#include <cassert>

QString toString(BottomPopEventType type) {
  switch (type) {
    case BottomPopEventType::payLimiting:
      return QStringLiteral("BottomPopEventType.payLimiting");
    case BottomPopEventType::chapterComment:
      return QStringLiteral("BottomPopEventType.chapterComment");
    case BottomPopEventType::sectionComment:
      return QStringLiteral("BottomPopEventType.sectionComment");
    case BottomPopEventType::sectionInfoComment:
      return QStringLiteral("BottomPopEventType.sectionInfoComment");
  }
  // Reached only by a value outside the enumeration, which gives a null string.
  return {};
}

QString PurchaseResourcesObject::toString() const {
  // A missing book state and a book without an id both read as "null".
  const QString bookId = pb && pb->book().bookId ? *pb->book().bookId : QStringLiteral("null");
  return QStringLiteral("PurchaseResourcesObject{bookId: %1, chapterIndex: %2}").arg(bookId).arg(chapterIndex);
}

QString CommentsObject::toString() const {
  // One arg() call with all the values fills the places in a single pass, so a "%1" inside an id
  // is not filled in again.
  return QStringLiteral("CommentsObject{bookId: %1, chapterId: %2, sign: %3}")
      .arg(bookId, chapterId, sign ? sign->sign : QStringLiteral("null"));
}

BottomPopEvent BottomPopEvent::payLimiting(PageHost* host, PurchaseResourcesObject purchase) {
  return {BottomPopEventType::payLimiting, std::move(purchase), host};
}

BottomPopEvent BottomPopEvent::comment(PageHost* host, BottomPopEventType type, CommentsObject comments) {
  // Type and payload are separate fields: a purchase type over comments would make purchase()
  // answer null. The check runs only where assertions are compiled in.
  assert(type != BottomPopEventType::payLimiting);
  return {type, std::move(comments), host};
}

QString BottomPopEvent::toString() const {
  const QString payload = std::visit([](const auto& object) { return object.toString(); }, data);
  // The leading :: is needed because the member of the same name hides the free function here.
  return QStringLiteral("BottomPopEvent{type: %1, data: %2}").arg(::toString(type), payload);
}
