#pragma once
// The languages the server offers and their text tables.

#include "data/entities/language.h"

#include <QList>

#include <QCoro/QCoroTask>

class i18nRepository {
 public:
  static QCoro::Task<QList<LanguageResponse>> loadLanguageType();
  static QCoro::Task<QList<LanguageResponse>> loadLanguageInfo(LanguageRequest request);
};
