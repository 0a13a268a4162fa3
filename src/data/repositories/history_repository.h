#pragma once
// The server's reading history: the last chapter of each book, and reports of
// the chapter being read.

#include "data/entities/catalogue_queries.h"

#include <QString>

#include <QCoro/QCoroTask>

class HistoryRepository {
 public:
  static QCoro::Task<HistoryBookChapterResponse> historyBookChapter();
  static QCoro::Task<> doHistory(QString bookId, QString chapterId);
};
