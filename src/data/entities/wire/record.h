#pragma once
// What a record's header needs: the field types, the JSON type of the decoders
// and writing forms (declared only), and the decoders' result.

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

#include "data/entities/wire/decoded.h"

namespace wire {
using Json = nlohmann::ordered_json;
}  // namespace wire
