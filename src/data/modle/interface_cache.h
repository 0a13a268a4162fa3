#pragma once
// One stored answer of the response cache (table "interface_cache").

#include "data/modle/base_model.h"

class InterfaceCache : public BaseModel<InterfaceCache> {
 public:
  static constexpr char kTableName[] = "interface_cache";

  std::optional<qint64> id;
  std::optional<QString> key;    // the API path
  std::optional<QString> param;  // the request's parameters as JSON text
  std::optional<QString> body;   // JSON text of the answer's envelope
  std::optional<qint64> expirTime;
  std::optional<qint64> createTime;

  static constexpr auto fields() {
    return std::tuple{column("id", &InterfaceCache::id),
                      column("key", &InterfaceCache::key),
                      column("param", &InterfaceCache::param),
                      column("body", &InterfaceCache::body),
                      column("expir_time", &InterfaceCache::expirTime),
                      column("create_time", &InterfaceCache::createTime)};
  }

  QString toString() const;
};
