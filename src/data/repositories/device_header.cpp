#include "data/repositories/device_header.h"

#include "common/services/config_service.h"
#include "data/entities/wire/json_writer.h"

namespace deviceHeader {

QString text() { return QString::fromStdString(wire::dump(ConfigService::to().device().toJson())); }

HttpOptions options() {
  HttpOptions made;
  made.headers.insert(kName, text());
  return made;
}

}  // namespace deviceHeader
