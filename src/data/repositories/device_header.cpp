/*
 * Dumps the device record to JSON text and wraps it as request options; without a running
 * ClientFacts both functions throw.
 */
#include "data/repositories/device_header.h"

#include "data/entities/wire/json_writer.h"
#include "data/repositories/client_facts.h"

namespace deviceHeader {

QString text() { return QString::fromStdString(wire::dump(ClientFacts::find().device().toJson())); }

HttpOptions options() {
  HttpOptions made;
  made.headers.insert(kName, text());
  return made;
}

}  // namespace deviceHeader
