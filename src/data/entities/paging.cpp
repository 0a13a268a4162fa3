/*
 * Writes pageSize before pageNum, an order that ordered_json keeps in the output.
 */
#include "data/entities/paging.h"

#include "data/entities/wire/json_writer.h"

nlohmann::ordered_json pagingJson(const std::optional<qint64>& pageSize, const std::optional<qint64>& pageNum) {
  return wire::Writer().integer("pageSize", pageSize).integer("pageNum", pageNum).take();
}
