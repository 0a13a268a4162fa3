#pragma once
// The user's shelf on the server: its book ids, and adding or removing one.

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

class CollectionRepository {
 public:
  static QCoro::Task<QStringList> obtainUserCollectsBookIds();
  static QCoro::Task<> doCollect(QString bookId);
  static QCoro::Task<> cancelCollection(QString bookId);
};
