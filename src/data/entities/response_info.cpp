/*
 * Decodes the answer envelope and writes it back. Both fromJson forms share decode, which copies
 * or moves the payload depending on whether it gets movableData.
 */
#include "data/entities/response_info.h"

#include "data/entities/wire/json_reader.h"
#include "data/entities/wire/json_writer.h"
#include "data/entities/wire/text_form.h"

namespace {

// When set, movableData points to the same object as json, so code and message are read before the
// payload is taken out.
wire::Decoded<ResponseInfo> decode(const wire::Json& json, wire::Json* movableData) {
  wire::Reader reader(json, wire::AbsentObject::Fails);
  ResponseInfo info;
  reader.integer("code", info.code);
  reader.text("message", info.message);
  if (movableData) {
    // After a failed read the payload stays in the caller's object.
    if (!reader.failed()) {
      if (auto found = movableData->find("data"); found != movableData->end()) info.data = std::move(*found);
    }
  } else {
    reader.any("data", info.data);
  }
  return reader.finish(std::move(info));
}

}  // namespace

wire::Decoded<ResponseInfo> ResponseInfo::fromJson(const wire::Json& json) { return decode(json, nullptr); }

wire::Decoded<ResponseInfo> ResponseInfo::fromJson(wire::Json&& json) {
  // Anything but an object takes the copying path, where the reader deals with it.
  return decode(json, json.is_object() ? &json : nullptr);
}

wire::Json ResponseInfo::toJson() const {
  return wire::Writer().value("data", data).integer("code", code).text("message", message).take();
}

QString ResponseInfo::toString() const {
  using wire::show;
  return "code=" + show(code) + ",message=" + show(message) + ",data=" + show(data);
}
