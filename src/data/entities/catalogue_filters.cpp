/*
 * Decodes the four filter rows of the catalogue, each a list of key and label pairs, and supplies
 * the shared entry for no restriction along with the comparison by key.
 */
#include "data/entities/catalogue_filters.h"

#include "data/entities/paging.h"
#include "data/entities/wire/json_reader.h"

const Dict& Dict::all() {
  // Built once on the first call and then shared, so callers may hold the reference.
  static const Dict entry{QString(""), QStringLiteral("全部")};
  return entry;
}

bool Dict::_equals(const std::optional<QString>& a, const std::optional<QString>& b) {
  if (!a && !b) return true;
  if (!a || !b) return false;
  return *a == *b;
}

// Labels are ignored, so two entries with key "1" and different labels match here though
// operator== tells them apart.
bool Dict::equalsByKey(const Dict& other) const { return _equals(key, other.key); }

wire::Decoded<Dict> Dict::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::EmptyRecord);
  Dict dict;
  reader.text("key", dict.key);
  reader.text("value", dict.value);
  return reader.finish(std::move(dict));
}

wire::Decoded<QList<Dict>> Dict::listFromJson(const wire::Json& list) { return wire::decodeList<Dict>(list); }

wire::Json AllLableRequest::toJson() const { return pagingJson(pageSize, pageNum); }

wire::Decoded<AllLableResponse> AllLableResponse::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::EmptyRecord);
  AllLableResponse filters;
  reader.list("styles", filters.styles);
  reader.list("areas", filters.areas);
  reader.list("finish", filters.finish);
  reader.list("gender", filters.gender);
  return reader.finish(std::move(filters));
}
