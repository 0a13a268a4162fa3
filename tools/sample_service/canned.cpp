/*
 * Builds the faulty answers that test how a client copes: whole replacement bodies, and filters
 * that rewrite a built-in answer. Most filters come from rewrite, which parses the body, lets a
 * callback change the envelope and writes it out again. The callbacks reach the data through small
 * walkers that differ in depth: top fields, single values or outermost lists. Deep nesting is put
 * in as text after the JSON has been written.
 */
#include "canned.h"

#include "api.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace sample::canned {
namespace {

using api::json;

// Swaps types in place and keeps the structure: 12 becomes "12", true becomes "true", "abc"
// becomes 1. Null stays null, having no opposite type.
void flip(json& value) {
  if (value.is_structured()) {
    for (auto& item : value) flip(item);
  } else if (value.is_string()) {
    value = 1;
  } else if (!value.is_null()) {
    value = value.dump();
  }
}

// How long a hostile list is, and how deep a hostile nesting goes.
constexpr size_t kHostileSize = 200'000;
// A placeholder that is later found in the written JSON; the control characters keep it apart from
// ordinary text.
constexpr const char* kNestMark = "\u0001nest\u0001";

// Accepts unsigned whole numbers alone: "007" passes, while "", "-5" and "1.5" don't.
bool isDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The fields of the data itself (the data, when it is no object).
void eachField(json& data, const std::function<void(json&)>& change) {
  if (!data.is_object()) return change(data);
  for (auto& [key, field] : data.items()) change(field);
}

// Every value that is no object or list, at every depth.
void eachValue(json& value, const std::function<void(json&)>& change) {
  if (!value.is_structured()) return change(value);
  for (auto& item : value) eachValue(item, change);
}

// Every outermost list made 200,000 long; what its elements held is gone.
void lengthen(json& value) {
  if (value.is_object()) {
    for (auto& [key, field] : value.items()) lengthen(field);
  } else if (value.is_array()) {
    // Taken before the list is cleared, since the first value would be lost with it. [7, 8]
    // becomes 200,000 times 7; an empty list or a list of records gets empty objects. Lists inside
    // a list aren't lengthened in turn, which would multiply the sizes.
    const json element = value.empty() || value.front().is_object() ? json::object() : value.front();
    value = json::array();
    value.get_ref<json::array_t&>().assign(kHostileSize, element);
  }
}

// Bodies that are no JSON object pass unchanged: there is nothing to rewrite.
AnswerFilter rewrite(std::function<void(json&)> change) {
  // The callback is held by copy, so the filter can be kept and used for many answers. Parsing
  // doesn't throw: malformed text gives a discarded value, which is no object.
  return [change](const std::string& body) {
    json envelope = json::parse(body, nullptr, false);
    if (!envelope.is_object()) return body;
    change(envelope);
    return envelope.dump();
  };
}

}  // namespace

const std::vector<int>& businessCodes() {
  static const std::vector<int> codes{200, 401, 500, 501, 600, 801, 802};
  return codes;
}

// The HTTP status stays 200 whatever the business code, so the client must find the failure in the
// body.
CannedAnswer envelope(int code, const std::string& dataJson) {
  return {200, "application/json; charset=utf-8", SampleService::envelope(code, api::messageOf(code), dataJson)};
}

CannedAnswer code(int code) { return envelope(code, ""); }

CannedAnswer noData() { return {200, "application/json; charset=utf-8", R"({"code":200,"message":"success"})"}; }

// Valid JSON of the wrong shape: parsing succeeds, and the client fails only if it expects an
// object.
CannedAnswer jsonArray() { return {200, "application/json; charset=utf-8", R"([{"code":200}])"}; }

CannedAnswer plainText() { return {200, "text/plain; charset=utf-8", "service temporarily unavailable"}; }

CannedAnswer emptyBody() { return {200, "application/json; charset=utf-8", ""}; }

AnswerFilter wrongTypes() {
  return rewrite([](json& envelope) {
    // The test matters because operator[] would add a null "data" to an envelope that has none.
    if (envelope.contains("data")) flip(envelope["data"]);
  });
}

const std::vector<Hostile>& hostileKinds() {
  static const std::vector<Hostile> kinds{Hostile::wrongType,  Hostile::null,      Hostile::nullInside,
                                          Hostile::maxInteger, Hostile::hugeArray, Hostile::deepNesting};
  return kinds;
}

std::string hostileName(Hostile kind) {
  switch (kind) {
    case Hostile::wrongType:
      return "wrongType";
    case Hostile::null:
      return "null";
    case Hostile::nullInside:
      return "nullInside";
    case Hostile::maxInteger:
      return "maxInteger";
    case Hostile::hugeArray:
      return "hugeArray";
    case Hostile::deepNesting:
      return "deepNesting";
  }
  return "?";
}

AnswerFilter hostile(Hostile kind) {
  switch (kind) {
    case Hostile::wrongType:
      return wrongTypes();
    case Hostile::null:
      // Data that is no object, such as a list, becomes null as a whole.
      return rewrite([](json& envelope) { eachField(envelope["data"], [](json& field) { field = nullptr; }); });
    case Hostile::nullInside:
      return rewrite([](json& envelope) { eachValue(envelope["data"], [](json& value) { value = nullptr; }); });
    case Hostile::maxInteger:
      return rewrite([](json& envelope) {
        eachValue(envelope["data"], [](json& value) {
          // Fractions are replaced as well, since is_number covers them. 5 becomes
          // 9223372036854775807 and "5" the same digits as text; booleans, nulls and other texts
          // stay.
          if (value.is_number()) value = std::numeric_limits<int64_t>::max();
          if (value.is_string() && isDigits(value.get_ref<const std::string&>()))
            value = std::to_string(std::numeric_limits<int64_t>::max());
        });
      });
    case Hostile::hugeArray:
      return rewrite([](json& envelope) { lengthen(envelope["data"]); });
    case Hostile::deepNesting:
      // Written as text: the service's own JSON would recurse once per level.
      return [](const std::string& body) {
        json envelope = json::parse(body, nullptr, false);
        if (!envelope.is_object()) return body;
        eachField(envelope["data"], [](json& field) { field = kNestMark; });
        std::string text = envelope.dump();
        // Written by the same dump, so it has the quotes and escapes under which the mark appears
        // in the text. Replacing the quotes too leaves a bare list, not a string.
        const std::string mark = json(kNestMark).dump();
        const std::string nested = std::string(kHostileSize, '[') + std::string(kHostileSize, ']');
        // The search resumes behind the inserted 400,000 characters, so they aren't scanned again.
        // Three fields add about 1.2 million characters.
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + nested.size()))
          text.replace(at, mark.size(), nested);
        return text;
      };
  }
  return wrongTypes();
}

AnswerFilter withCode(int code) {
  // Code and message change together so that they agree.
  return rewrite([code](json& envelope) {
    envelope["code"] = code;
    envelope["message"] = api::messageOf(code);
  });
}

}  // namespace sample::canned
