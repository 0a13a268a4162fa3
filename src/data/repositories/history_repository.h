#pragma once
// The server's reading history: the books read, the last chapter of each book,
// and reports of the chapter being read.

#include "data/entities/catalogue_queries.h"
#include "data/entities/class_page.h"

#include <QString>

#include <QCoro/QCoroTask>

class HistoryRepository {
 public:
  // The network first; the stored page when offline or failing.
  static QCoro::Task<ClassPageResponse> history(HistoryRequest request);
  static QCoro::Task<HistoryBookChapterResponse> historyBookChapter();
  static QCoro::Task<> doHistory(QString bookId, QString chapterId);
};
