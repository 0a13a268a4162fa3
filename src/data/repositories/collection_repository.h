#pragma once
// The user's shelf on the server: its book ids, and adding or removing one; and
// the shelf's pages of book cards, cut from the collected ids.

#include "data/entities/catalogue_queries.h"
#include "data/entities/class_page.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

class CollectionRepository {
 public:
  // Ten ids a page, whatever page size is asked for.
  static constexpr int kPageSize = 10;

  // Page `pageNum` (1 when absent) of the books of `collected` (the shelf's ids), in
  // shelf order: imported books from the local table, the others from the service while
  // signed in. A failed request fails the whole page.
  static QCoro::Task<ClassPageResponse> collects(CollectsRequest request, QStringList collected);

  static QCoro::Task<QStringList> obtainUserCollectsBookIds();
  static QCoro::Task<> doCollect(QString bookId);
  static QCoro::Task<> cancelCollection(QString bookId);
};
