#pragma once
// Search: suggestions while typing, results, and the hot words.

#include "data/entities/catalogue_queries.h"
#include "data/entities/class_page.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

class SearchRepository {
 public:
  static QCoro::Task<QStringList> suggestion(QString keyWord);
  // The request's keyWord is already AES-encrypted by the caller.
  static QCoro::Task<ClassPageResponse> search(SearchRequest request);
  // Needs an object as data.
  static QCoro::Task<HotWordResponse> hotWords();
};
