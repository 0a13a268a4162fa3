#pragma once
// The languages the server offers and their text tables.

#include <QMap>

#include "data/entities/wire/record.h"

struct LanguageRequest {
  std::optional<QString> code;
  std::optional<QString> language;
  std::optional<QString> country;

  wire::Json toJson() const;  // "code", "language", "country"
  QString toString() const;
};

struct LanguageResponse {
  std::optional<QString> name;
  std::optional<QString> code;
  std::optional<QString> language;
  std::optional<QString> country;
  // Text key to text; values of other JSON types are kept by their text form.
  QMap<QString, QString> info;

  static wire::Decoded<LanguageResponse> fromJson(const wire::Json& json);  // fails on null
  static wire::Decoded<QList<LanguageResponse>> listFromJson(const wire::Json& list);
  wire::Json toJson() const;  // "name", "code", "language", "country", "info"
  QString toString() const;

  friend bool operator==(const LanguageResponse&, const LanguageResponse&) = default;
};
