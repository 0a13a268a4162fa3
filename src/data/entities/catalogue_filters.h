#pragma once
// The classification filters: their rows of keys and labels, and the query for them.

#include "data/entities/wire/record.h"

// One key and label of a filter row.
struct Dict {
  std::optional<QString> key;  // sent back in a ClassPageRequest
  std::optional<QString> value;

  // The shared "全部" entry that leads every filter row.
  static const Dict& all();
  // Both keys empty: equal; exactly one empty: not; else the texts compared.
  bool equalsByKey(const Dict& other) const;

  static wire::Decoded<Dict> fromJson(const wire::Json& json);  // null gives an empty record
  static wire::Decoded<QList<Dict>> listFromJson(const wire::Json& list);

  friend bool operator==(const Dict&, const Dict&) = default;

 private:
  static bool _equals(const std::optional<QString>& a, const std::optional<QString>& b);
};

struct AllLableRequest {
  std::optional<qint64> pageSize;
  std::optional<qint64> pageNum;

  wire::Json toJson() const;  // "pageSize", "pageNum"
};

struct AllLableResponse {
  QList<Dict> styles;  // chosen key goes to styleNo
  QList<Dict> areas;   // to areaType
  QList<Dict> finish;  // to isFinish
  QList<Dict> gender;  // to gender

  static wire::Decoded<AllLableResponse> fromJson(const wire::Json& json);  // null gives an empty record

  friend bool operator==(const AllLableResponse&, const AllLableResponse&) = default;
};
