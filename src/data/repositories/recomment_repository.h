#pragma once
// Books like a given one, and the report of recommended cards that were seen.

#include "data/entities/catalogue_queries.h"
#include "data/entities/class_page.h"

#include <QStringList>

#include <QCoro/QCoroTask>

class RecommentRepository {
 public:
  // Needs an object as data.
  static QCoro::Task<ClassPageResponse> recommendByBookId(RecommendByBookidRequest request);
  // Sent and left: neither its answer nor its failure is looked at.
  static void readFeedback(QStringList bookIds);
};
