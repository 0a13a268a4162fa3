// Arbitrary bytes into the decoders of the answers the client reads most: each
// must give a record or an error, never a crash, and whatever decodes must write
// and decode again to the same record.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "data/entities/book_detail.h"
#include "data/entities/comment_entities.h"
#include "data/entities/message_entities.h"
#include "data/entities/page_config.h"
#include "data/entities/response_info.h"
#include "data/entities/wire/json_reader.h"
#include "data/entities/wire/json_writer.h"

namespace {

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "entities_fuzz: %s\n", what);
  std::abort();
}

// Records with a writing form: writing and decoding again gives the same record,
// and the debug text can always be made.
template <class T>
void roundTrip(const T& record) {
  const wire::Json form = record.toJson();
  wire::Decoded<wire::Json> reparsed = wire::parse(wire::dump(form));
  if (!reparsed) fault("a writing form is not JSON");
  wire::Decoded<T> again = T::fromJson(reparsed.value());
  if (!again) fault("a writing form does not decode");
  if (!(again.value() == record)) fault("a writing form decodes to another record");
  (void)record.toString();
}

template <class T>
void decode(const wire::Json& json) {
  wire::Decoded<T> record = T::fromJson(json);
  if (record) {
    if constexpr (requires(const T& r) { r.toJson(); }) roundTrip(record.value());
  } else if (record.error().reason.empty()) {
    fault("a decoding error without a reason");
  }
}

void decodeAll(const wire::Json& json) {
  decode<PageConfigResponse>(json);
  decode<BookDetailResponse>(json);
  decode<CommentsResponse>(json);
  decode<PullMessageResponse>(json);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  wire::Decoded<wire::Json> parsed = wire::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed) return 0;
  wire::Json json = std::move(parsed).value();

  decode<ResponseInfo>(json);
  decodeAll(json);
  // The way answers really arrive: the envelope first, then its data.
  wire::Decoded<ResponseInfo> envelope = ResponseInfo::fromJson(std::move(json));
  if (envelope) decodeAll(envelope->data);
  return 0;
}
