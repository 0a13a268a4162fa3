#pragma once
// The classification screen: its filter rows and its pages of book cards, both
// answered from the response cache when the network cannot.

#include "data/entities/catalogue_filters.h"
#include "data/entities/catalogue_queries.h"
#include "data/entities/class_page.h"

#include <QCoro/QCoroTask>

class ClassifyRepository {
 public:
  // A page asked again within the hour, or while offline, is the stored one.
  static QCoro::Task<ClassPageResponse> classPage(ClassPageRequest request);
  // The network first; the stored rows when offline or failing.
  static QCoro::Task<AllLableResponse> allLabel(AllLableRequest request);
};
