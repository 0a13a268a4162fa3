#pragma once
// The writing form that the paging requests share: "pageSize", "pageNum".

#include <nlohmann/json_fwd.hpp>

#include <QtGlobal>

#include <optional>

nlohmann::ordered_json pagingJson(const std::optional<qint64>& pageSize, const std::optional<qint64>& pageNum);
